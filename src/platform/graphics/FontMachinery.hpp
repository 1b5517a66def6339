#pragma once
// The font machinery behind text: fontconfig's configuration, pango's font map of each thread
// and the threads pango makes for them (one that sets fontconfig up, and two that match each new
// font). Pango makes them when text is first measured; GLib ends the process with a trap and a
// core dump when it cannot make a thread or allocate, and fontconfig does not check its
// allocations. A program that later takes most of its memory starts the machinery first, while
// there is room.

namespace plat {

class NSFont;

// Sets up fontconfig and the calling thread's font map, with the system font at its usual size
// matched and measured, and waits for pango's threads to end; on a thread that did so before, it
// does nothing. With too little address space left for fontconfig's first matches it ends the
// process by resourceStop ("too little memory to set up the fonts").
void startFontMachinery();

// Matches and measures the font on the calling thread now, waiting for pango's threads to end,
// so that its text measured or drawn there later needs no new thread nor fontconfig's memory; a
// font prepared before costs a lookup.
void prepareFont(const NSFont& font);

// From now on GLib's ends for want of a thread or of memory, on any thread, end the process by
// resourceStop, "out of resources in GLib (<its message>)" or "out of memory in GLib (...)", one
// line and status 1; its other errors end it as before.
void stopCleanlyWhenGLibRunsOut();

} // namespace plat
