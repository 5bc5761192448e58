// A conductor file that reads the online room's own record: the floor check must name it.
#include "online/session_record.h"
