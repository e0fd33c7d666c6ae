#include "cli/builtin_filter.h"

#include "engine/engine.h"

// Stands in for the plug-in's own record until that is part of the engine
// library: the same callbacks and settings.
FilterTable* BuiltinFilterTable() {
    static FilterTable table = [] {
        FilterTable t{};
        t.track_count = kTrackCount;
        t.track_labels = kTrackLabels.data();
        t.track_initial = kTrackInitial.data();
        t.track_min_values = kTrackMinimum.data();
        t.track_max_values = kTrackMaximum.data();
        t.check_count = kCheckCount;
        t.check_labels = kCheckLabels.data();
        t.check_initial = kCheckInitial.data();
        t.frame_callback = FilterProc;
        t.update_callback = FilterUpdate;
        return t;
    }();
    return &table;
}
