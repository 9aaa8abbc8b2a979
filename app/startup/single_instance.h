#pragma once
// The single-instance check of the main menus: the named mutex "Corvane.exe",
// taken once and kept for the life of the process.

// True when this process holds the mutex (taken now or earlier by this same
// guard); false when another copy holds it or it cannot be created.
bool takeSingleInstance();
// Gives the mutex back (tests start several programs in one process).
void releaseSingleInstance();
