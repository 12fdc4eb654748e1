#pragma once

#include <functional>

// After a long list goes, the C heap keeps the memory it freed, scattered
// between blocks still in use, and the process stays as large as at its
// peak. This frees what it is given on another thread (freeing a
// long list takes a while) and then hands the heap's unused pages back to
// the system.
namespace FreedMemory {
// Runs free (which lets go of the list) and then gives the pages back, off the window's thread.
void GiveBack(std::function<void()> free = {});
} // namespace FreedMemory
