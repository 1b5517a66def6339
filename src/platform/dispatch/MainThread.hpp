#pragma once
// The main thread: the one thread that runs RunLoop::main() and the main queue.
// It is the process's initial thread unless the host designates another before it starts
// running anything.

namespace plat {

bool isMainThread();

// Makes the calling thread the main thread.
void designateMainThread();

} // namespace plat
