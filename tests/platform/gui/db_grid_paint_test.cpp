#include <gtest/gtest.h>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "tests/platform/gui/grid_fixture.h"

namespace {

class GridPaint : public GridFixture {};

TEST_F(GridPaint, Smoke) {
  Pump();
  TBitmap shot = Screen();
  TBitmap part(480 * 2, 360 * 2, pf24bit);
  part.GetCanvas().CopyBitmapRect(Bounds(0, 0, 960, 720), shot, Bounds(0, 0, 480, 360), cmSrcCopy);
  part.SaveToFile("/tmp/dbgrid_smoke.png");
}

}  // namespace
