/*
 * Open gestures are bits in atomic 32-bit words; each change is one read-modify-write whose
 * returned old bit tells whether this call changed it.
 */
#include "wrapper/vst/EditGestures.h"

namespace hx {

bool EditGestures::begin(int id)
{
    if (!isId(id)) {
        return false;
    }
    // Id 37, say, is bit 5 of word 1.
    std::uint32_t const bit = 1u << (id % 32);
    return (m_open[id / 32].fetch_or(bit, std::memory_order_acq_rel) & bit) == 0;
}

bool EditGestures::end(int id)
{
    if (!isId(id)) {
        return false;
    }
    std::uint32_t const bit = 1u << (id % 32);
    return (m_open[id / 32].fetch_and(~bit, std::memory_order_acq_rel) & bit) != 0;
}

bool EditGestures::isOpen(int id) const
{
    return isId(id) && (m_open[id / 32].load(std::memory_order_acquire) & (1u << (id % 32))) != 0;
}

} // namespace hx
