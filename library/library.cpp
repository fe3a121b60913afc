// The library's main block. Everything it needs at load time is done by the
// initialisation of the units linked into it.
