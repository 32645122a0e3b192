// Compiled only to produce the shared precompiled standard-library header.
