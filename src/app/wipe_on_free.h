// Freed heap memory is cleared before the allocator takes it back, in the processes that
// handle the master password and the recovery phrase (the window and `orvane serve`).
//
// The program wipes the buffers it owns, but libraries make copies it never sees: libsoup
// reads request bodies and answers through buffers of its own, the JSON parser keeps the
// last string it read, the key code makes temporaries. Once freed, glibc leaves their
// bytes in place until the memory is reused, and a password could be read from the heap
// long after the command ended. Clearing every freed block closes that for all of them.
#pragma once

namespace orvane {

// From now on every block this process frees is cleared first. Under AddressSanitizer,
// whose allocator keeps freed blocks in quarantine, the sanitizer's own free-fill does
// the same (set in this executable's default sanitizer options).
void wipe_freed_memory();

}  // namespace orvane
