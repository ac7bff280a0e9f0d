#pragma once

#include "audio/base/PropertyEvent.h"

namespace hx {

// Receiver of property changes. No virtual destructor: never deleted through it.
class PropertyListener
{
public:
    // The thread that set the property (the host dispatcher thread: sample
    // rate, identity), synchronously inside setProperty.
    virtual void onPropertyChanged(PropertyEvent const& event) { (void)event; }
};

} // namespace hx
