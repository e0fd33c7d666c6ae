#pragma once

#include "engine/thresholds.h"
#include "host/filter_table.h"
#include "host/frame_proc_info.h"

// The frame callback of rokina_plus.auf: the frame path of rokina's defaults
// on the frames the host editor hands over. The frames before and after come
// from the editor's frame service and are moved onto the frame by motion
// estimation ("動き補償"); a frame is repaired as its two field pictures when
// "フィールド単位" says so or the comb judgement ("ｲﾝﾀｰﾚｰｽ") finds it combed,
// else whole; luma that the filter only lifted from below black stays as it
// came ("黒以下を保持"); "補修箇所表示" paints the repairs, and
// "ｲﾝﾀｰﾚｰｽ判定表示" shows the comb judgement map, except while the editor saves.
//
// `table` holds kTrackCount track bars and kPlusCheckCount check boxes; the
// filter compares against `thresholds`. The result depends on the three frames
// and the settings alone, never on the frames asked for before. Every picture
// it needs is allocated during the call and released before it returns.
// Returns 1 with the result at info->edit_image (edit_image and temp_image
// exchanged or not), or 0 when memory ran out, with the picture at
// edit_image as it came.
int RepairEditorFrame(FilterTable* table, FrameProcInfo* info, const Thresholds& thresholds);
