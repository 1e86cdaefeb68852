/* The records of the window-system services (families 11 to 14 and 222 of services.def).
 *
 * Handles: frames, panes and dialog items are host-owned records that the module reads and
 * partly writes through the named fields below; surfaces, images, printer pages, fonts, scroll
 * bars and help entries are opaque. The host checks every handle it is given against the
 * objects it made, so a stale or foreign handle fails the call instead of being dereferenced.
 *
 * Units: rows and columns are 1-based character cells; pixel coordinates are device pixels of
 * the surface they name, y down. Each field says which side writes it: "host" fields are
 * written by the host (the module only reads them), "module" fields by the module. Fields marked
 * "storage" are kept for the module and have no meaning for the host.
 *
 * Invariants: every record is plain data with fixed-width fields; a record only grows at its
 * end; QorPopupItem is exactly 40 bytes (modules lay out pages of ten items).
 */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque window objects. */
typedef struct QorSurface QorSurface;     /* a pane's drawing surface, an image or a printer page */
typedef struct QorFont QorFont;           /* an opened font */
typedef struct QorScrollBar QorScrollBar; /* a scroll bar bound to a pane */
typedef struct QorHelpEntry QorHelpEntry; /* a help entry found in the help file */

/* A name of up to 32 characters with its length (not NUL-ended). */
typedef struct QorName32 {
  uint16_t length;
  char text[32];
} QorName32;

typedef struct QorPoint16 {
  int16_t x;
  int16_t y;
} QorPoint16;

/* A pixel rectangle by its corners: [left, right) x [top, bottom). */
typedef struct QorRect16 {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
} QorRect16;

/* The window session (host_window_session). Both pairs of display sizes hold the same grid:
 * the largest frame that fits the display, in cells. */
typedef struct QorWindowSession {
  int32_t display_rows;    /* host */
  int32_t display_columns; /* host */
  int32_t screen_rows;     /* host: the same as display_rows */
  int32_t screen_columns;  /* host: the same as display_columns */
  int32_t char_width;      /* host: pixels of one cell across */
  int32_t char_height;     /* host: pixels of one cell down */
  int32_t control_style;   /* host: 0 */
  int32_t display_present; /* host: nonzero when a display backend runs */
  int32_t display_open;    /* host: nonzero when a display backend runs */
  int32_t reserved;
  double printer_text_minimum; /* host: half the smallest printer text height, printer pixels */
} QorWindowSession;

/* Fixed hints of the display (host_display_info). */
typedef struct QorDisplayInfo {
  int16_t frame_metric_a; /* host: 11 */
  int16_t frame_metric_b; /* host: 9 */
  int16_t frame_metric_c; /* host: 9 */
  int16_t control_style;  /* host: 0, the style passed with most controls */
} QorDisplayInfo;

struct QorPaneRecord;

/* A frame: the project window (kind 8) or a dialog (kind 4096). */
typedef struct QorFrameRecord {
  uint32_t flags;                     /* storage */
  int32_t kind;                       /* host: 8 or 4096 */
  int32_t id;                         /* host: the frame's number */
  int32_t top_row;                    /* host: display row of the frame's top */
  int32_t left_column;                /* host: display column of the frame's left edge */
  int32_t rows;                       /* host: grid rows */
  int32_t columns;                    /* host: grid columns */
  int32_t pointer_x;                  /* host: pointer x in pointer_pane pixels (last event) */
  int32_t pointer_y;                  /* host: pointer y in pointer_pane pixels (last event) */
  int32_t fired_item;                 /* host: module id of the item that fired (event 1028) */
  struct QorPaneRecord* pointer_pane; /* host: pane of the last pointer or key event, or null */
  struct QorPaneRecord* input_pane;   /* module: the pane whose items take input (storage) */
  void* owner;                        /* storage */
  int32_t event_state;                /* storage */
  int32_t attribute;                  /* storage */
  int32_t metric_a;                   /* storage */
  int32_t metric_b;                   /* storage */
  int32_t metric_c;                   /* storage */
  uint16_t type_flags;                /* storage */
  QorName32 menu_library;             /* module: library of the frame's menu ("QX") */
  QorName32 menu_catalogue;           /* module: catalogue of the frame's menu ("ZQ") */
  char screen_entry[8];               /* module: the menu ("ZQWINDOW") or help screen, blank-padded */
  char screen_type[8];                /* storage */
  char screen_extra[8];               /* storage */
  char help_library[8];               /* module: "QORHELP ", blank-padded */
  QorName32 help_catalogue;           /* module: the help catalogue ("ZQ") */
  QorName32 help_entry;               /* module: the frame's help entry ("HGMAIN") */
} QorFrameRecord;

/* A pane: a cell rectangle of a frame with a drawing surface, or a dialog's item area. */
typedef struct QorPaneRecord {
  uint32_t flags;          /* storage */
  int32_t visible_rows;    /* host: rows the pane shows */
  int32_t visible_columns; /* host: columns the pane shows */
  int32_t top_row;         /* module: first row of the scroll grid shown (drives the row bar) */
  int32_t row_extent;      /* module: rows of the scroll grid (drives the row bar) */
  int32_t cursor_row;      /* module: dialog text cursor cell; 0 = none (focus goes there) */
  int32_t cursor_column;   /* module */
  int32_t cursor_width;    /* storage */
  int32_t popup_row;       /* module: display cell at which popup lists open; 0 = frame centre */
  int32_t popup_column;    /* module */
} QorPaneRecord;

/* Flags of a dialog item. */
enum {
  QOR_ITEM_ERROR = 0x8,       /* module: shown in error (red frame) */
  QOR_ITEM_REDISPLAY = 0x100, /* module: the text changed; the host re-reads it and clears this */
  QOR_ITEM_MODIFIED = 0x8000, /* host: the user edited the text; the module clears it */
  QOR_ITEM_TOO_LONG = 0x10000 /* host, set or cleared at every edit: the text typed is longer than
                               * the buffer holds, which has only its first characters; the
                               * module refuses such an entry rather than read a cut value */
};

/* Kinds of dialog item. */
enum { QOR_ITEM_STATIC = 1, QOR_ITEM_ENTRY = 2, QOR_ITEM_BUTTON = 3, QOR_ITEM_LIST = 4 };

/* A dialog item. An entry's text lives in the module's buffer `text` of `width` bytes, or of
 * `capacity` bytes when the module gives more (an entry that takes a text longer than the
 * cells it shows, as a number typed whole): the host writes the user's edits there, UTF-8 cut
 * only between characters and blank-padded to the buffer, and reads it back on redisplay. */
typedef struct QorDialogItem {
  uint32_t flags;   /* QOR_ITEM_*: both sides, as described there */
  int32_t kind;     /* host: QOR_ITEM_STATIC .. QOR_ITEM_LIST */
  int32_t id;       /* host: the module's id (buttons and lists), else 0 */
  int32_t row;      /* host: cell of the item in its dialog */
  int32_t column;   /* host */
  int32_t width;    /* host: columns */
  int32_t height;   /* host: rows */
  int32_t capacity; /* module: bytes of an entry's buffer when more than `width`; else 0 */
  char* text;       /* module buffer of an entry or static text; null for buttons and lists */
} QorDialogItem;

/* The size of a control in cells (host_control_set_limit). */
typedef struct QorControlSize {
  int32_t kind; /* host: the kind code asked for */
  int32_t reserved;
  int32_t height; /* host: rows */
  int32_t width;  /* host: columns */
} QorControlSize;

/* A frame's geometry in display cells (host_control_read_back). */
typedef struct QorFrameGeometry {
  int32_t top_row;
  int32_t left_column;
  int32_t rows;
  int32_t columns;
} QorFrameGeometry;

/* A surface's graphics state (host_gfx_state). */
typedef struct QorGfxState {
  double resolution_x; /* pixels per millimetre across */
  double resolution_y; /* pixels per millimetre down */
  int32_t columns;     /* scroll grid, cells (a printer page: its printable cells) */
  int32_t rows;
  int32_t grid_width; /* pixels of the scroll grid (a printer page: printable pixels) */
  int32_t grid_height;
  int32_t pane_height; /* pixels of the visible pane, image or printable page */
  int32_t pane_width;
} QorGfxState;

/* A colour of the module's palette. `colour` is the host colour 0x00RRGGBB. */
typedef struct QorPaletteEntry {
  uint32_t colour; /* host (host_palette_allocate) */
  uint16_t red;    /* module: 0 .. 65535 */
  uint16_t green;
  uint16_t blue;
  uint8_t reserved[6];
} QorPaletteEntry;

/* A font description. A request sets -1 for what it leaves to the host. */
typedef struct QorFontDescription {
  int32_t style;    /* storage */
  int32_t size;     /* points; -1 = 10 */
  const char* face; /* family, NUL-ended, any case; null = DejaVu Sans */
  int32_t weight;   /* 400 regular, 700 bold; -1 = 400 */
  int32_t slant;    /* 0 upright, 1 italic; -1 = 0 */
  int32_t reserved[3];
  char device[8];   /* "DISPLAY " or "PRINTER " in a description the host gives */
  const char* name; /* full name ("DejaVu Sans Bold 12") in one the host gives, else null */
} QorFontDescription;

/* Flags of font metrics. */
enum { QOR_FONT_NO_NAME = 0x1000 };

/* A font's metrics in pixels of the device it is for. Strings stay valid while the font is
 * open (those of the default font for the whole run). */
typedef struct QorFontMetrics {
  QorFontDescription description;
  int32_t ascent;  /* baseline below the top of a line */
  int32_t descent; /* rest of a line's height below the baseline */
  uint32_t flags;  /* QOR_FONT_* */
  int32_t size;    /* points */
} QorFontMetrics;

/* A printer-font list or a list of candidates (host_font_list, host_font_lookup). */
typedef struct QorFontList {
  int32_t count;
  int32_t reserved;
  const char* const* names; /* `count` family names */
  const int32_t* sizes;     /* point sizes per name, or null: the fonts are scalable */
} QorFontList;

enum { QOR_FONT_REQUEST_LIST = 0x1000 };

/* A printer-font request: a family and a size. */
typedef struct QorFontRequest {
  uint32_t flags; /* QOR_FONT_REQUEST_LIST: `list` names the list to search */
  int32_t list;   /* 0 .. 10 */
  int32_t size;   /* points, 1 .. 200 */
  int32_t reserved;
  const char* name; /* family */
} QorFontRequest;

/* The line editor owning a frame's keyboard input (host_gfx_object_info). The module hands the
 * buffer and its capacity; the host edits them as keys arrive. */
typedef struct QorEntryRecord {
  char* buffer;     /* module */
  int32_t length;   /* both: bytes of text */
  int32_t capacity; /* module: bytes the buffer holds */
  int32_t caret;    /* both: byte offset of the caret */
  int32_t reserved_a;
  int32_t reserved_b;
  int32_t action;           /* host: action code of the last key (QOR_ACTION_*) */
  int32_t insert_mode;      /* both: 1 inserts, 0 overwrites */
  int32_t selection_start;  /* both */
  int32_t selection_length; /* both */
  uint8_t state;            /* storage */
  uint8_t reserved_c[7];
} QorEntryRecord;

/* One item of a popup list: 40 bytes. */
typedef struct QorPopupItem {
  const char* text;
  int32_t length;
  int32_t reserved[7];
} QorPopupItem;

/* One attribute of a scroll bar (host_list_column_attribute). */
typedef struct QorScrollAttribute {
  uint16_t attribute; /* 33 visible rows, 34 step, 36 visible columns */
  uint16_t reserved_a;
  uint32_t kind; /* 9 */
  uint32_t reserved_b[2];
  uint32_t value;
  uint32_t reserved_c[3];
} QorScrollAttribute;

/* Kinds of command argument (QorCommandContext.argument_kind). */
enum { QOR_ARGUMENT_NONE = 0, QOR_ARGUMENT_TEXT = 2, QOR_ARGUMENT_INTEGER = 4 };

/* The last menu command and a cursor over its arguments (host_command_context). */
typedef struct QorCommandContext {
  int32_t command; /* command number */
  int32_t argument_count;
  int16_t argument_kind; /* QOR_ARGUMENT_* of the current argument */
  int16_t reserved;
  int32_t argument_integer;  /* kind 4 */
  const char* argument_text; /* kind 2: not NUL-ended */
  int32_t argument_length;   /* kind 2: bytes */
  int32_t reserved_b;
} QorCommandContext;

/* A help request (host_help_show). */
typedef struct QorHelpRequest {
  uint64_t reserved_a;
  uint16_t reserved_b;
  char blanks[8];
  char library[8];        /* "QORHELP " */
  QorName32 menu_library; /* "QX" */
  QorName32 catalogue;    /* "ZQ" */
  char type[8];           /* "CBT     " */
  uint64_t reserved_c[2];
  char entry[8]; /* blank-padded entry name */
  uint16_t reserved_d;
  uint32_t kind; /* 2 */
} QorHelpRequest;

/* Routines a module hands to the host. They run on the module's thread inside the host's
 * blocking calls (host_event_take, host_pointer_position). */
typedef int32_t (*QorPaintRoutine)(QorSurface* surface, void* context, int32_t x, int32_t y);
typedef int32_t (*QorScrollRoutine)(int32_t action, int32_t position, int32_t counter, void* context);
/* `point` is the pointer in the tracked pane's pixels; null once when the drag ends. */
typedef int32_t (*QorTrackRoutine)(QorSurface* surface, void* context, const QorPoint16* point);

/* Results of host_printer_open. */
enum { QOR_PRINT_CANCELLED = 2059 };
#define QOR_PRINT_FILE_FAILED ((int32_t)0x80000803u)
#define QOR_PRINT_PAGE_FAILED ((int32_t)0x8000480Cu)

#ifdef __cplusplus
}
static_assert(sizeof(QorPopupItem) == 40, "a popup item is 40 bytes");
#endif
