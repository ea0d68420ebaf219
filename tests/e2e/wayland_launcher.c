// A Wayland-native window that stands for a launcher: maximised, solid blue, green from the first
// mouse press that reaches it; and for each press, it asks the compositor for an xdg-activation token
// with that press's serial and its own surface, as a launcher does for the program it starts, and
// prints "token TOKEN" (or "token none" where the compositor offers no xdg-activation) on a line.
#define _GNU_SOURCE
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <linux/input-event-codes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

// The Wayland objects bound in global() during main's first roundtrip. main exits unless
// compositor, shm, wm_base and seat are all bound. activation may stay null, and pointer_button
// then answers each press with "token none".
static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct wl_seat* seat;
static struct wl_pointer* pointer;
static struct xdg_wm_base* wm_base;
static struct xdg_activation_v1* activation;
static struct wl_surface* surface;
// The size of every buffer that paint() makes. toplevel_configure replaces it only with positive
// sizes, so a 0×0 configure, which leaves the size to the client, keeps the last size, 640×480 at
// first.
static int width = 640, height = 480;
// Set on the first left press and never cleared; paint() uses it to choose green over blue.
static int clicked;
static int configured;

// Each buffer serves one attach, and the compositor's release destroys it, so repaints leave no
// buffers behind.
static void buffer_release(void* d, struct wl_buffer* buffer)
{
    (void)d;
    wl_buffer_destroy(buffer);
}
static const struct wl_buffer_listener buffer_listener = {buffer_release};

// Makes a new shm buffer of width×height in XRGB8888, four bytes a pixel, fills it with one colour
// and commits it. For example, 640×480 gives a stride of 2560 and a size of 1,228,800 bytes. The
// pixels are written through a temporary mapping, which is unmapped before the fd goes to the
// compositor in the pool request.
static void paint(void)
{
    const int stride = width * 4;
    const int size = stride * height;
    const int fd = memfd_create("wayland_launcher", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) < 0) {
        perror("wayland_launcher: buffer");
        exit(1);
    }
    uint32_t* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        perror("wayland_launcher: buffer");
        exit(1);
    }
    // In XRGB8888 the top byte is ignored, so only the low three bytes pick the colour.
    const uint32_t colour = clicked ? 0xff00ff00 : 0xff0000ff;
    for (int i = 0; i < width * height; ++i)
        pixels[i] = colour;
    munmap(pixels, size);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    struct wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(buffer, &buffer_listener, NULL);
    // Destroying the pool and closing the fd right after the buffer is made is allowed by wl_shm;
    // the buffer keeps its storage.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, width, height);
    wl_surface_commit(surface);
}

// Runs once the compositor has issued the token. The flush puts the line on the pipe at once,
// since stdout to a pipe is fully buffered. After done the token object is of no more use and is
// destroyed.
static void token_done(void* data, struct xdg_activation_token_v1* token, const char* text)
{
    (void)data;
    printf("token %s\n", text);
    fflush(stdout);
    xdg_activation_token_v1_destroy(token);
}
static const struct xdg_activation_token_v1_listener token_listener = {token_done};

// libwayland calls listener slots without a null check, so every pointer event of the bound
// version needs a handler, even an empty one.
static void pointer_enter(void* d, struct wl_pointer* p, uint32_t serial, struct wl_surface* s, wl_fixed_t x,
                          wl_fixed_t y)
{
    (void)d, (void)p, (void)serial, (void)s, (void)x, (void)y;
}
static void pointer_leave(void* d, struct wl_pointer* p, uint32_t serial, struct wl_surface* s)
{
    (void)d, (void)p, (void)serial, (void)s;
}
static void pointer_motion(void* d, struct wl_pointer* p, uint32_t time, wl_fixed_t x, wl_fixed_t y)
{
    (void)d, (void)p, (void)time, (void)x, (void)y;
}
// Only left-button presses count. The first one repaints green. Each press then asks for a token
// of its own, tied to this press's serial on the seat and to this surface, so the compositor can
// judge the request by recent input on the launcher.
static void pointer_button(void* d, struct wl_pointer* p, uint32_t serial, uint32_t time, uint32_t button,
                           uint32_t state)
{
    (void)d, (void)p, (void)time;
    if (button != BTN_LEFT || state != WL_POINTER_BUTTON_STATE_PRESSED)
        return;
    if (!clicked) {
        clicked = 1;
        paint();
    }
    if (!activation) {
        printf("token none\n");
        fflush(stdout);
        return;
    }
    struct xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(activation);
    // The listener goes on before commit, and serial and surface are set before it, because commit
    // ends the request and the done event may follow.
    xdg_activation_token_v1_add_listener(token, &token_listener, NULL);
    xdg_activation_token_v1_set_serial(token, serial, seat);
    xdg_activation_token_v1_set_surface(token, surface);
    xdg_activation_token_v1_commit(token);
}
static void pointer_axis(void* d, struct wl_pointer* p, uint32_t time, uint32_t axis, wl_fixed_t value)
{
    (void)d, (void)p, (void)time, (void)axis, (void)value;
}
// Seat version 4 and xdg_wm_base version 1: no events come that these lists leave out.
static const struct wl_pointer_listener pointer_listener = {.enter = pointer_enter,
                                                            .leave = pointer_leave,
                                                            .motion = pointer_motion,
                                                            .button = pointer_button,
                                                            .axis = pointer_axis};

// The !pointer guard stops a repeated capabilities event from making a second pointer with a
// second listener, which would double every token line.
static void seat_capabilities(void* d, struct wl_seat* s, uint32_t caps)
{
    (void)d;
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !pointer) {
        pointer = wl_seat_get_pointer(s);
        wl_pointer_add_listener(pointer, &pointer_listener, NULL);
    }
}
static void seat_name(void* d, struct wl_seat* s, const char* name)
{
    (void)d, (void)s, (void)name;
}
static const struct wl_seat_listener seat_listener = {seat_capabilities, seat_name};

static void wm_base_ping(void* d, struct xdg_wm_base* base, uint32_t serial)
{
    (void)d;
    // Answering pings keeps the compositor from treating the window as unresponsive.
    xdg_wm_base_pong(base, serial);
}
static const struct xdg_wm_base_listener wm_base_listener = {wm_base_ping};

// The toplevel configure arrives before this xdg_surface configure, which ends the sequence, so
// width and height are already current here. The configure is acknowledged before the commit in
// paint() that answers it.
static void surface_configure(void* d, struct xdg_surface* s, uint32_t serial)
{
    (void)d;
    xdg_surface_ack_configure(s, serial);
    configured = 1;
    paint();
}
static const struct xdg_surface_listener surface_listener = {surface_configure};

static void toplevel_configure(void* d, struct xdg_toplevel* t, int32_t w, int32_t h, struct wl_array* states)
{
    (void)d, (void)t, (void)states;
    if (w > 0 && h > 0) {
        width = w;
        height = h;
    }
}
static void toplevel_close(void* d, struct xdg_toplevel* t)
{
    (void)d, (void)t;
    // The compositor's close request ends the process with status 0.
    exit(0);
}
static const struct xdg_toplevel_listener toplevel_listener = {.configure = toplevel_configure,
                                                               .close = toplevel_close};

// Interface versions are fixed, except the seat's, which takes the lower of 4 and what is offered:
// an offer of 9 binds 4, an offer of 3 binds 3. Only the first seat announced is bound.
static void global(void* d, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version)
{
    (void)d;
    if (strcmp(interface, wl_compositor_interface.name) == 0)
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    else if (strcmp(interface, wl_shm_interface.name) == 0)
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
        seat = wl_registry_bind(registry, name, &wl_seat_interface, version < 4 ? version : 4);
        wl_seat_add_listener(seat, &seat_listener, NULL);
    } else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
        wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    } else if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
        activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}
static void global_remove(void* d, struct wl_registry* r, uint32_t name)
{
    (void)d, (void)r, (void)name;
}
static const struct wl_registry_listener registry_listener = {global, global_remove};

// Connects, binds the globals, then gives the surface its toplevel role, asks for maximised, and
// reports whether xdg-activation is offered before dispatching events.
int main(void)
{
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wayland_launcher: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    // One roundtrip is enough for every global already announced to reach global().
    wl_display_roundtrip(display);
    if (!compositor || !shm || !wm_base || !seat) {
        fprintf(stderr, "wayland_launcher: the compositor lacks a global it needs\n");
        return 1;
    }
    surface = wl_compositor_create_surface(compositor);
    struct xdg_surface* xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(xdg, &surface_listener, NULL);
    struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
    xdg_toplevel_set_title(toplevel, "Wayland target");
    xdg_toplevel_set_app_id(toplevel, "wayland_launcher");
    xdg_toplevel_set_maximized(toplevel);
    // The first commit has no buffer, as xdg-shell requires. The compositor replies with the first
    // configure, and surface_configure then attaches the first buffer.
    wl_surface_commit(surface);
    printf("xdg-activation %s\n", activation ? "offered" : "not offered");
    fflush(stdout);
    // The loop ends only when dispatching fails, for example when the connection drops. The usual
    // end is exit(0) from toplevel_close.
    while (wl_display_dispatch(display) != -1) {
    }
    return 0;
}
