/*
 * Writes the same UTF-8 bytes to both X11 title properties of an SDL window, through the native
 * handles SDL gives out. In a build without X11, or for a window under another video driver, it
 * changes nothing.
 */
#include "platform/sdl/caption_x11.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <climits>

#if defined(VOK_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace vok::platform::detail {

void SetX11Caption(SDL_Window* window, const std::string& captionUtf8) {
#if defined(VOK_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  if (!window) return;
  SDL_SysWMinfo info;
  // SDL checks this version before it fills the struct, so it has to be set ahead of the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const ::Window xwindow = info.info.x11.window;
  if (!display || !xwindow) return;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const auto* bytes = reinterpret_cast<const unsigned char*>(captionUtf8.data());
  const int length = static_cast<int>(std::min<size_t>(captionUtf8.size(), INT_MAX / 4));
  XChangeProperty(display, xwindow, XA_WM_NAME, utf8, 8, PropModeReplace, bytes, length);
  XChangeProperty(display, xwindow, netName, utf8, 8, PropModeReplace, bytes, length);
  // Xlib queues requests; the flush sends them now, without waiting for a reply.
  XFlush(display);
#else
  (void)window;
  (void)captionUtf8;
#endif
}

}  // namespace vok::platform::detail
