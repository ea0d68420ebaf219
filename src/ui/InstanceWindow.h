#pragma once

#include <QWidget>
#include <functional>
#include <type_traits>

// A window that exists at most once and is reached by name. Referring to it creates it and runs its
// opening handler; closing it runs its closing handler and destroys it, so the next reference
// creates a new one.
class InstanceWindow : public QWidget {
    Q_OBJECT
public:
    explicit InstanceWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~InstanceWindow() override;

    virtual void Event_Open() {}
    virtual void Event_Close() {}

    // Set by Instance<W>; clears the named reference once the window goes away.
    std::function<void()> unregister;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape and the platform's close-window keys (Ctrl+W) close this window, as in a dialog.
    void closeWithKeys();
};

template <class W> class Instance {
public:
    static W* get()
    {
        if (!slot()) {
            W* window = factory ? factory() : nullptr;
            if (!window)
                return nullptr;
            slot() = window; // reachable by name while its opening runs
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->unregister = [window] {
                if (slot() == window)
                    slot() = nullptr;
            };
            window->Event_Open();
        }
        return slot();
    }
    static bool exists() { return slot() != nullptr; }
    // Makes the window; windows that need the program's objects are made by the application.
    static inline std::function<W*()> factory = [] {
        if constexpr (std::is_default_constructible_v<W>)
            return new W();
        else
            return static_cast<W*>(nullptr);
    };
    static W* existing() { return slot(); }

private:
    static W*& slot()
    {
        static W* window = nullptr;
        return window;
    }
};
