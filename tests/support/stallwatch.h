#pragma once

// When the main thread's event loop stops turning for a while, every thread's stack goes to stderr
// (once per process, through gdb), so a run that hangs until its time-out says where it hung.
// Off unless ZELVANE_STALL_DUMP_SECONDS names the number of seconds that count as a hang.
namespace StallWatch {
void startFromEnvironment();
}
