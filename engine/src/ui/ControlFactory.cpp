#include "ui/ControlFactory.h"

namespace gameplay
{

void ControlFactory::finalize()
{
}

}
