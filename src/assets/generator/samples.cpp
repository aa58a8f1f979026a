#include "outputs.h"
#include <stdexcept>
namespace assetgen {
void writeSamples(const QString &, const QString &)
{
    throw std::runtime_error("todo");
}
} // namespace assetgen
