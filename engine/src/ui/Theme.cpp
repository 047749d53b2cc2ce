#include "ui/Theme.h"

namespace gameplay
{

Theme::Theme()
{
}

Theme::~Theme()
{
}

void Theme::finalizeDefault()
{
}

}
