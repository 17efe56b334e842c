// Picture memory from mmap, advised for huge pages, with a small pool of released buffers.
#include "image/picture_buffer.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace perimo {

namespace {

// A huge page on the machines the program runs on; smaller buffers come from the heap.
constexpr std::size_t kHugePage = std::size_t { 2 } << 20;

struct Mapping
{
    void *address = nullptr;
    std::size_t bytes = 0;
};

std::atomic<std::size_t> g_mappedBytes { 0 };

void unmap(const Mapping &mapping)
{
    ::munmap(mapping.address, mapping.bytes);
    g_mappedBytes -= mapping.bytes;
}

class BufferPool
{
public:
    Mapping take(std::size_t bytes)
    {
        const std::lock_guard lock(m_mutex);
        // The smallest kept buffer that fits and wastes at most half of itself.
        auto best = m_free.end();
        for (auto it = m_free.begin(); it != m_free.end(); ++it)
            if (it->bytes >= bytes && it->bytes / 2 <= bytes
                && (best == m_free.end() || it->bytes < best->bytes))
                best = it;
        if (best == m_free.end())
            return {};
        const Mapping found = *best;
        m_free.erase(best);
        return found;
    }

    // False when the pool is full: the caller unmaps the buffer.
    bool give(Mapping mapping)
    {
        const std::lock_guard lock(m_mutex);
        if (m_free.size() >= m_keep)
            return false;
        m_free.push_back(mapping);
        return true;
    }

    void setKeep(std::size_t count)
    {
        std::vector<Mapping> dropped;
        {
            const std::lock_guard lock(m_mutex);
            m_keep = count;
            while (m_free.size() > m_keep) {
                dropped.push_back(m_free.back());
                m_free.pop_back();
            }
        }
        for (const Mapping &m : dropped)
            unmap(m);
    }

private:
    std::mutex m_mutex;
    std::vector<Mapping> m_free;
    std::size_t m_keep = 0;
};

BufferPool &pool()
{
    static BufferPool instance;
    return instance;
}

// A mapping aligned to a huge page, so that the kernel can back all of it with huge pages.
Mapping mapAligned(std::size_t bytes)
{
    const std::size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void *raw
        = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    auto *start = static_cast<unsigned char *>(raw);
    const std::size_t lead = (kHugePage - reinterpret_cast<std::uintptr_t>(start) % kHugePage) % kHugePage;
    if (lead > 0)
        ::munmap(start, lead);
    if (kHugePage - lead > 0)
        ::munmap(start + lead + length, kHugePage - lead);
    ::madvise(start + lead, length, MADV_HUGEPAGE);
    g_mappedBytes += length;
    return { start + lead, length };
}

} // namespace

std::shared_ptr<std::uint32_t> pictureWords(std::size_t bytes)
{
    bytes = std::max<std::size_t>(bytes, 64);
    if (bytes < kHugePage) {
        auto *words = static_cast<std::uint32_t *>(::operator new (bytes, std::align_val_t { 64 }));
        return std::shared_ptr<std::uint32_t>(
            words, [](std::uint32_t *p) { ::operator delete (p, std::align_val_t { 64 }); });
    }
    Mapping mapping = pool().take(bytes);
    if (!mapping.address)
        mapping = mapAligned(bytes);
    return std::shared_ptr<std::uint32_t>(
        static_cast<std::uint32_t *>(mapping.address), [mapping](std::uint32_t *) {
            if (!pool().give(mapping))
                unmap(mapping);
        });
}

void keepPictureBuffers(std::size_t count)
{
    pool().setKeep(count);
}

std::size_t mappedPictureBytes()
{
    return g_mappedBytes;
}

} // namespace perimo
