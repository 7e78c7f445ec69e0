#pragma once

// The process's open-file limit, as far as this server is concerned.

// Raises the soft limit of open files to the hard one, so the server can
// hold as many connections as the system lets it.
void raiseDescriptorLimit();

// True when fewer than a small margin of descriptors is left under the soft
// limit (also when they cannot even be counted): time to stop accepting.
bool descriptorsRunningLow();
