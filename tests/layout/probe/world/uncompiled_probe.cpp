// A game file with no compile command: the flag check must not pass it unseen.
