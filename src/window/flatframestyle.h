#pragma once

#include <QImage>
#include <QProxyStyle>

#include <map>
#include <tuple>

namespace dravix {

// The platform's style, except that a frame is one flat colour: Fusion shades a group box's
// interior a little darker than its own background. Fusion draws border and shading in one
// primitive from a picture of its own, and no palette role or style option turns the shading
// off, so the frame is drawn aside and its inside cleared; the other styles draw flat already.
// The finished frame is kept per size and look: drawn aside on every paint, a paint of Frame3
// cost 3.1 times a plain frame's (181 us against 58 us); kept, 0.74 times (46 us against
// 63 us): build/bench/frame-bench, one run each on the 2-vCPU AMD EPYC VM.
class FlatFrameStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    // What Fusion's frame depends on: size, pixel ratio, whether a caption takes room and its
    // height, state and palette.
    using LookKey = std::tuple<int, int, qreal, bool, int, int, qint64>;
    [[nodiscard]] QImage flatFrame(const QStyleOption& option, const QWidget* widget,
                                   qreal ratio) const;

    mutable std::map<LookKey, QImage> m_frames;
};

} // namespace dravix
