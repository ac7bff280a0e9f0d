#pragma once

#include "audio/base/PropertyEvent.h"

namespace hx {

// Receiver of property changes. No virtual destructor: never deleted through it.
class PropertyListener
{
public:
    virtual void onPropertyChanged(PropertyEvent const& event) { (void)event; }
};

} // namespace hx
