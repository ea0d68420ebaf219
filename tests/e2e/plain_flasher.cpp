// The bar a flash is held to on a compositor: a 600x120 opaque magenta box, about the size of the
// program's text, shown in the middle of $DISPLAY's screen with nothing but xcb.
// Usage: plain_flasher map|parked COUNT PERIOD_MS ON_MS
//   map     an override-redirect window mapped, synced, left up ON_MS, unmapped, synced
//   parked  a 1x1 override-redirect window mapped once in the bottom-right corner, moved into place
//           and cleared to its background for each flash, then moved back
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <xcb/xcb.h>

namespace {

void sync(xcb_connection_t* c)
{
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void sleepMs(int ms)
{
    const timespec t{ms / 1000, long(ms % 1000) * 1000000};
    nanosleep(&t, nullptr);
}

void place(xcb_connection_t* c, xcb_window_t w, int x, int y, int width, int height)
{
    const uint32_t values[] = {uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)};
    xcb_configure_window(
        c, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
        values);
}

} // namespace

int main(int argc, char** argv)
{
    const bool parked = argc == 5 && std::strcmp(argv[1], "parked") == 0;
    if (argc != 5 || (!parked && std::strcmp(argv[1], "map") != 0)) {
        std::fprintf(stderr, "usage: plain_flasher map|parked COUNT PERIOD_MS ON_MS\n");
        return 2;
    }
    const int count = std::atoi(argv[2]), period = std::atoi(argv[3]), on = std::atoi(argv[4]);

    int number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "plain_flasher: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number && it.rem; ++i)
        xcb_screen_next(&it);
    const xcb_screen_t* screen = it.data;
    const int W = screen->width_in_pixels, H = screen->height_in_pixels;
    const int x = W / 2 - 300, y = H / 2 - 60, width = 600, height = 120;

    const xcb_window_t box = xcb_generate_id(c);
    const uint32_t values[] = {0xFF00FF, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, box, screen->root, int16_t(x), int16_t(y), width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    if (parked) {
        place(c, box, W - 1, H - 1, 1, 1);
        xcb_map_window(c, box);
    }
    sync(c);
    sleepMs(period);

    for (int i = 0; i < count; ++i) {
        if (parked) {
            place(c, box, x, y, width, height);
            xcb_clear_area(c, 0, box, 0, 0, 0, 0);
        } else {
            xcb_map_window(c, box);
        }
        sync(c);
        sleepMs(on);
        if (parked)
            place(c, box, W - 1, H - 1, 1, 1);
        else
            xcb_unmap_window(c, box);
        sync(c);
        sleepMs(period - on);
    }
    xcb_destroy_window(c, box);
    xcb_disconnect(c);
    return 0;
}
