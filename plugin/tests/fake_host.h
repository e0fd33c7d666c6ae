#pragma once

#include "host/host_services.h"

// The services a host offers the filter, serving the Clip (plugin/tests/clip.h)
// that the frame record's edit_handle points to. Frames outside the clip are
// answered with no picture.
HostServices FakeHostServices();
