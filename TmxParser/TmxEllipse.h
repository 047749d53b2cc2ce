#ifndef TMX_TMXELLIPSE_H_
#define TMX_TMXELLIPSE_H_

namespace Tmx
{

/** An ellipse object's centre and radii, in map pixels. */
struct TmxEllipse
{
    int centerX = 0;
    int centerY = 0;
    int radiusX = 0;
    int radiusY = 0;
};

}

#endif
