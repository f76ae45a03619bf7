/*
 * Opens an Xlib display connection and answers questions about a top-level window. It finds the
 * window by title once viewable, and reads its placement, its WM_CLASS, its _NET_WM_ICON pictures
 * and its pixels as an Image. It can also ask the window to close with WM_DELETE_WINDOW. Each
 * function takes the Display from XConnection::get and, mostly, a Window found by
 * findViewableWindow or waitForViewableWindow. Failures come back as None or empty values, except
 * for captureDrawable, which throws.
 */
#include "x_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

// The handler is installed before the null check, so it stays in force for the whole process even
// when opening fails and the constructor throws.
XConnection::XConnection(const std::string& display) : display_(XOpenDisplay(display.c_str()))
{
    // Windows come and go while they are looked at; a request about one that
    // has just gone must not end this process.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open display " + display);
    }
}

XConnection::~XConnection()
{
    // display_ is never null here, since a failed open throws before any object exists.
    XCloseDisplay(display_);
}

namespace {

// Only the root's direct children are checked. The first whose WM_NAME equals the title exactly is
// returned.
Window findTopLevel(Display* display, const std::string& title)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = None;
    // If XQueryTree fails, the result is None and there is no list to free.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return None;
    }
    for (unsigned i = 0; i < count && found == None; ++i) {
        char* name = nullptr;
        // A child without a name is skipped.
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (title == name) {
                found = children[i];
            }
            XFree(name);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

}  // namespace

Window findViewableWindow(Display* display, const std::string& title)
{
    const Window window = findTopLevel(display, title);
    XWindowAttributes attributes;
    // A window that is found but not viewable counts as None, whether it is unmapped itself or has
    // an unmapped ancestor.
    if (window != None && XGetWindowAttributes(display, window, &attributes) != 0 &&
        attributes.map_state == IsViewable) {
        return window;
    }
    return None;
}

Window waitForViewableWindow(Display* display, const std::string& title, Milliseconds timeout)
{
    Window window = None;
    // Each step repeats the whole tree search; window keeps the last result, so it is None after a
    // timeout.
    waitUntil(timeout, Milliseconds(2), [&] {
        window = findViewableWindow(display, title);
        return window != None;
    });
    return window;
}

WindowPlacement placementOf(Display* display, Window window)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    int x = 0;
    int y = 0;
    Window child = 0;
    // Translating the window's origin to the root gives its place on the screen; the attributes'
    // own x and y are relative to its parent.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

std::pair<std::string, std::string> windowClassOf(Display* display, Window window)
{
    XClassHint hint{nullptr, nullptr};
    // Without WM_CLASS, both strings are empty.
    if (XGetClassHint(display, window, &hint) == 0) {
        return {};
    }
    std::pair<std::string, std::string> names{hint.res_name, hint.res_class};
    XFree(hint.res_name);
    XFree(hint.res_class);
    return names;
}

bool askToClose(Display* display, Window window)
{
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom* protocols = nullptr;
    int count = 0;
    bool taken = false;
    if (XGetWMProtocols(display, window, &protocols, &count) != 0) {
        // Only a window that lists WM_DELETE_WINDOW in WM_PROTOCOLS gets the message.
        taken = std::find(protocols, protocols + count, deleteWindow) != protocols + count;
        XFree(protocols);
    }
    if (!taken) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 makes data.l carry the protocol atom and then a timestamp, as the WM_PROTOCOLS
    // convention lays out.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the event goes to the window's owner; XSync makes sure it has left
    // before returning.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return true;
}

std::map<int, IconPixels> windowIconsOf(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit items, so up to 1 << 20 of them are asked for, of type
    // CARDINAL.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) != Success || data == nullptr) {
        return {};
    }
    // Xlib hands a 32-bit property over as longs: width, height, ARGB pixels.
    const long* items = reinterpret_cast<const long*>(data);
    std::vector<unsigned long> values;
    // A property of any other format yields no values, and then netWmIconPictures returns an empty
    // map.
    for (unsigned long i = 0; format == 32 && i < count; ++i) {
        // Where long is wider than 32 bits, the mask clears any sign-extended upper bits, such as
        // those of a pixel whose alpha is 0xff.
        values.push_back(static_cast<unsigned long>(items[i]) & 0xffffffffu);
    }
    XFree(data);
    return netWmIconPictures(values);
}

namespace {

// Counts the trailing zero bits: 0xff0000 gives 16, and a zero mask gives 0.
int shiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

Image captureDrawable(Display* display, Drawable drawable)
{
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(display, drawable, &root, &x, &y, &width, &height, &border, &depth);
    // Reads the whole drawable from its origin, all planes, as a ZPixmap.
    XImage* ximage = XGetImage(display, drawable, 0, 0, width, height, AllPlanes, ZPixmap);
    if (ximage == nullptr) {
        throw std::runtime_error("XGetImage failed");
    }
    Image image(static_cast<int>(width), static_cast<int>(height), 0);
    const int redShift = shiftOf(ximage->red_mask);
    const int greenShift = shiftOf(ximage->green_mask);
    const int blueShift = shiftOf(ximage->blue_mask);
    // 32-bit little-endian pixels are assembled byte by byte; any other layout goes through
    // XGetPixel.
    const bool direct = ximage->bits_per_pixel == 32 && ximage->byte_order == LSBFirst;
    for (int y = 0; y < image.height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint8_t*>(ximage->data) + static_cast<size_t>(y) * ximage->bytes_per_line;
        for (int x = 0; x < image.width; ++x) {
            unsigned long pixel = 0;
            if (direct) {
                const std::uint8_t* p = row + 4 * static_cast<size_t>(x);
                pixel = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned long>(p[3]) << 24);
            } else {
                pixel = XGetPixel(ximage, x, y);
            }
            std::uint8_t* out = image.at(x, y);
            // Each channel is masked and shifted down to the low bits: with a red mask of 0xff0000
            // and a shift of 16, red lands in the low byte.
            out[0] = static_cast<std::uint8_t>((pixel & ximage->red_mask) >> redShift);
            out[1] = static_cast<std::uint8_t>((pixel & ximage->green_mask) >> greenShift);
            out[2] = static_cast<std::uint8_t>((pixel & ximage->blue_mask) >> blueShift);
        }
    }
    // Frees the XImage together with its pixel data.
    XDestroyImage(ximage);
    return image;
}
