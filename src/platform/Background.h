#pragma once

// Lowers the calling thread's share of the processor, for work that must never hold playback
// back. Qt's lowest priority does it where the system honours thread priorities (macOS); Linux
// ignores them for ordinary threads, so there the thread alone gets a nice value of 10.
// A refusal is ignored: the work then runs at the normal share.
void Background();

// The processor time the calling thread has used so far, in seconds (its own clock: the time
// it waited for the processor is not counted).
double ThreadCpu();

// The processors the calling thread may run on: on Linux its affinity set, which a container
// or taskset can make smaller than the machine (Qt counts the machine's); elsewhere Qt's count.
int Cores();
