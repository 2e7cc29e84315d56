// A map window without a screen for the benchmarks: the controller's picture is a
// 1920 x 1080 QImage made anew for each drawing, as the map window does.
#pragma once

#include "app/mdichild.h"
#include "core/qt/painterdevice.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>

namespace qm::bench {

class ImageHost : public tmapwindowhost {
public:
    ImageHost() : image(1920, 1080, QImage::Format_RGB32) {}
    tcanvasdevice* PictureDevice() override { return device.get(); }
    void ScheduleRedraw() override {}
    void Refresh() override {}
    void WaitForPoint() override {}
    void ShowStatus(int32_t, std::string_view) override {}
    void CloseWindow() override {}
    void PumpDuringDrawing() override {
        if (onPump) onPump();
    }
    void NewPicture(TMDIChild& child) {
        device.reset();
        painter.reset();
        image.fill(QColor(192, 192, 192));
        painter = std::make_unique<QPainter>(&image);
        device = std::make_unique<tpainterdevice>(*painter);
        child.WorldCanvas().SetDevice(device.get());
    }

    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<tpainterdevice> device;
    std::function<void()> onPump;
};

} // namespace qm::bench
