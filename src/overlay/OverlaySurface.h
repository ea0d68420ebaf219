#pragma once

#include <QBackingStore>
#include <QWindow>

class OverlayWindow;

// The native window of an overlay: copies what the context drew to the screen, region by region.
class OverlaySurface : public QWindow {
public:
    explicit OverlaySurface(OverlayWindow* owner);

    // Copies `area` (points, y down) of the image to the screen.
    void present(const QImage& image, const QRect& area);
    // The two halves of present: into the backing store, then to the screen.
    QRect paint(const QImage& image, const QRect& area);
    void flush(const QRect& area);
    QRect frame; // the frame last reported to the owner

protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void boundsMaybeChanged();
    OverlayWindow* m_owner;
    QBackingStore m_store;
    bool m_exposedOnce = false;
};
