// Stand-ins used by the tests; the header-only ones need no code here.
