// Large zero-filled buffers that a door may never use (the console's, the
// rings' storage, the video segments) start on a memory page of their own,
// and, where the compiler can say so, sit after all other zero-filled data:
// the small variables the door does use then lie together on as few pages as
// possible, and a buffer takes memory only for the pages written.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define PAGE_BUFFER alignas(4096) __attribute__((section(".lbss")))
#else
#define PAGE_BUFFER alignas(4096)
#endif
