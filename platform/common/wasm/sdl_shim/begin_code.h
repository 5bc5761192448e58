/* Linkage words of SDL's headers: nothing to add in one static program. */
#ifndef DECLSPEC
#define DECLSPEC
#endif
#ifndef SDLCALL
#define SDLCALL
#endif
