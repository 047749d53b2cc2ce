#include "ControlFactory.h"

namespace gameplay
{

void ControlFactory::finalize()
{
}

}
