#pragma once

namespace hx {

class Bitmaps;

// Deletes the bitmap cache when the module's static objects are destroyed.
class BitmapsDestroyer
{
public:
    BitmapsDestroyer() = default;
    ~BitmapsDestroyer();

    // Toolkit thread, once, when the cache is made.
    void setBitmaps(Bitmaps* bitmaps) { m_bitmaps = bitmaps; }

    BitmapsDestroyer(BitmapsDestroyer const&) = delete;
    BitmapsDestroyer& operator=(BitmapsDestroyer const&) = delete;

private:
    Bitmaps* m_bitmaps = nullptr;
};

} // namespace hx
