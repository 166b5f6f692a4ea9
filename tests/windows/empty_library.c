/* A 32-bit Windows DLL with nothing in it: what a host gets wrong when it is
 * given a DLL of the other width. */
int dampmatch_empty_library;
