// frame-bench: one paint of the window's largest frame (Frame3, with its caption) in the GUI
// thread's CPU time, with FlatFrameStyle and with the plain platform style it wraps, on the
// offscreen platform.

#include "mainwindow.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kPaints = 3000;

[[nodiscard]] std::int64_t threadNanos()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

struct Costs
{
    double medianMicros;
    double p95Micros;
};

// The frame itself, its children left out: what the style draws for it.
[[nodiscard]] Costs paintCosts(QGroupBox& frame)
{
    QImage target(frame.size() * frame.devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(frame.devicePixelRatioF());
    std::vector<double> micros;
    micros.reserve(kPaints);
    for (int i = 0; i < kPaints + 100; ++i) {
        const std::int64_t start = threadNanos();
        frame.render(&target, {}, {}, QWidget::DrawWindowBackground);
        if (i >= 100) // the first paints warm caches up
            micros.push_back(double(threadNanos() - start) / 1000.0);
    }
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[micros.size() * 95 / 100]};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    dravix::MainWindow window;
    window.show();
    auto* frame = window.findChild<QGroupBox*>(QStringLiteral("Frame3"));
    if (!frame)
        return 1;
    std::printf("style %s, frame %dx%d px\n", qPrintable(QApplication::style()->name()),
                frame->width(), frame->height());

    const Costs flat = paintCosts(*frame);
    QStyle* plain = QStyleFactory::create(QApplication::style()->name());
    frame->setStyle(plain);
    const Costs native = paintCosts(*frame);
    std::printf("FlatFrameStyle: median %.1f us, p95 %.1f us\n", flat.medianMicros, flat.p95Micros);
    std::printf("plain style:    median %.1f us, p95 %.1f us\n", native.medianMicros,
                native.p95Micros);
    std::printf("ratio (median): %.2f\n", flat.medianMicros / native.medianMicros);
    delete plain;
    return 0;
}
