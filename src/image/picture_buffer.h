// Memory for a decoded picture's words: huge pages where the kernel gives them, kept for the next
// picture of a batch instead of handed back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace perimo {

// At least `bytes` bytes, 64-byte aligned, for the words of one picture; the shared pointer hands
// them back (or keeps them for reuse) when its last copy goes. Throws std::bad_alloc.
std::shared_ptr<std::uint32_t> pictureWords(std::size_t bytes);

// How many released buffers to keep for the pictures that follow (0, the default, keeps none: a
// window holds one picture, and keeping the last one would double its memory). A batch that decodes
// on n threads keeps n, so that its pictures find memory already mapped.
void keepPictureBuffers(std::size_t count);

// The bytes of picture memory mapped now, in use or kept (the heap's own counts miss them).
std::size_t mappedPictureBytes();

} // namespace perimo
