// Linked only to produce the shared precompiled header of the test programs.
int main() { return 0; }
