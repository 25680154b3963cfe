// The forwarding d3d9.dll has no code of its own: its exports, named in d3d9.def, lead to the library's.
