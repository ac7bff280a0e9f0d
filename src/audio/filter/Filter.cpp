/*
 * Only forwards construction to AudioNode; subclasses supply reset().
 */
#include "audio/filter/Filter.h"

namespace hx {

Filter::Filter(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
{
}

Filter::~Filter() = default;

} // namespace hx
