/* The program's window as a GTK 3 program in C would make it: the same
 * controls at the same places, the same texts, colours and font, the same
 * 100 ms timer putting the selected share back on the slider. All of it comes
 * from the program's layout through the generated layout_peer.h.
 *
 * For the benchmarks it notes its own first frame (the first frame clock
 * cycle that drew the window) and first tick, and writes them to
 * $MEMORY_TYPES_PROBE_OUT as the Qt probe does; with
 * MEMORY_TYPES_PROBE_EXIT_AT_FRAME set it ends right at its first frame. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "layout_peer.h"

/* Builds the window from the peer_controls table, gathers a style sheet on the way, and leaves the
   rest to handlers run by the GTK main loop. They share these statics: on_toggled sets the
   selected share and on_tick puts it back on the slider, so the slider must exist before either
   runs. on_draw lets on_after_paint record the first frame, and on_tick writes those times out
   once. */
static GtkWidget* slider;
static int selected = PEER_SELECTED;
static gboolean drawn, painted;
static long long painted_ns, painted_cpu_ns;

static long long clock_ns(clockid_t which) {
    struct timespec now;
    clock_gettime(which, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

/* Returning FALSE lets the drawing go on to further handlers. */
static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    (void)widget, (void)cr, (void)data;
    drawn = TRUE;
    return FALSE;
}

static void on_after_paint(GdkFrameClock* clock, gpointer window) {
    (void)clock;
    /* The frame clock can complete cycles in which the window drew nothing, so it waits for
       on_draw; after the first frame it does nothing more. */
    if (painted || !drawn) {
        return;
    }
    /* Pushes the queued requests to the display server before the clocks are read, so the times
       include sending them. */
    gdk_display_flush(gtk_widget_get_display(GTK_WIDGET(window)));
    painted = TRUE;
    painted_ns = clock_ns(CLOCK_MONOTONIC);
    painted_cpu_ns = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
    if (getenv("MEMORY_TYPES_PROBE_EXIT_AT_FRAME") != NULL) {
        /* Ends without exit handlers or flushing of stdio. No figures are written in this mode,
           since on_tick reports only after a painted frame. */
        _exit(0);
    }
}

/* A widget has no frame clock until it is realized, so this connection cannot be made in main
   before the window is shown. */
static void on_realize(GtkWidget* window, gpointer data) {
    (void)data;
    g_signal_connect(gtk_widget_get_frame_clock(window), "after-paint", G_CALLBACK(on_after_paint),
                     window);
}

/* Undoes any move of the slider since the last tick. The report waits for the first tick that
   finds a frame painted, and reported is set before the file is opened, so a failed open is not
   tried again. */
static gboolean on_tick(gpointer data) {
    static gboolean reported;
    (void)data;
    gtk_range_set_value(GTK_RANGE(slider), peer_shares[selected]);
    const char* out = getenv("MEMORY_TYPES_PROBE_OUT");
    if (!reported && painted && out != NULL) {
        reported = TRUE;
        FILE* file = fopen(out, "w");
        if (file != NULL) {
            fprintf(file, "first_tick_ns %lld\npainted_ns %lld\npainted_cpu_ns %lld\nend\n",
                    clock_ns(CLOCK_MONOTONIC), painted_ns, painted_cpu_ns);
            fclose(file);
        }
    }
    return G_SOURCE_CONTINUE;
}

static void on_toggled(GtkToggleButton* button, gpointer index) {
    /* A change of option emits the signal twice. Going from option 0 to option 2, button 0 is no
       longer active and is ignored, while button 2 sets selected to 2. */
    if (gtk_toggle_button_get_active(button)) {
        selected = GPOINTER_TO_INT(index);
        gtk_range_set_value(GTK_RANGE(slider), peer_shares[selected]);
    }
}

/* Names each widget for the style sheet and, with a colour, gives it that background. */
static void style(GtkWidget* widget, GString* css, const char* name, long back) {
    gtk_widget_set_name(widget, name);
    if (back >= 0) {
        /* Padding to six digits keeps the colour valid: 255 becomes #0000ff. A negative value adds
           no rule, so the theme's background stays. */
        g_string_append_printf(css, "#%s { background-color: #%06lx; }\n", name, back);
    }
}

/* With no horizontal scrolling the text has to wrap at the width of the box; the vertical scroll
   bar shows even for short text. */
static GtkWidget* text_box(const char* text) {
    GtkWidget* scrolled = gtk_scrolled_window_new(NULL, NULL);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_ALWAYS);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    GtkWidget* view = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text, -1);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    return scrolled;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GString* css = g_string_new(NULL);
    g_string_append_printf(css, "* { font: %dpt \"%s\"; }\n", PEER_POINTS, PEER_FONT);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), PEER_CAPTION);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    style(window, css, "MainForm", PEER_BACK);
    GtkWidget* place = gtk_fixed_new();
    gtk_widget_set_size_request(place, PEER_WIDTH, PEER_HEIGHT);
    gtk_container_add(GTK_CONTAINER(window), place);

    GtkWidget* frame_place = NULL;
    GSList* group = NULL;
    /* The table must hold an option for each index from 0 to 3, as all four are connected after
       the loop. */
    GtkWidget* options[4] = {NULL};
    for (int i = 0; i < PEER_CONTROL_COUNT; ++i) {
        const struct peer_control* c = &peer_controls[i];
        char name[32];
        snprintf(name, sizeof name, "c%d", i);
        GtkWidget* widget = NULL;
        switch (c->kind) {
            case PEER_FRAME:
                widget = gtk_frame_new(c->text);
                /* A GtkFrame takes a single child, so a fixed container inside it holds the
                   controls. The frame must precede them in the table, because frame_place is NULL
                   until then. */
                frame_place = gtk_fixed_new();
                gtk_container_add(GTK_CONTAINER(widget), frame_place);
                break;
            case PEER_OPTION:
                widget = gtk_radio_button_new_with_label(group, c->text);
                /* Fetched again after each button, because joining changes the head of the list;
                   the NULL at the start opens a new group. */
                group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(widget));
                options[c->index] = widget;
                break;
            case PEER_TIMER:
                g_timeout_add(c->interval, on_tick, NULL);
                /* A timer has no widget to style or place. Its first tick cannot come before
                   gtk_main runs, when the slider is already built. */
                continue;
            case PEER_TEXTBOX:
                widget = text_box(c->text);
                break;
            case PEER_SLIDER:
                widget = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, c->min, c->max, 1);
                gtk_scale_set_draw_value(GTK_SCALE(widget), FALSE);
                slider = widget;
                break;
            case PEER_LABEL: {
                GtkWidget* label = gtk_label_new(c->text);
                gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
                gtk_widget_set_valign(label, GTK_ALIGN_START);
                /* The box takes the colour and the full size of the control, while the label keeps
                   its text at the top. */
                widget = gtk_event_box_new();
                gtk_container_add(GTK_CONTAINER(widget), label);
                break;
            }
        }
        style(widget, css, name, c->back);
        gtk_widget_set_size_request(widget, c->width, c->height);
        gtk_fixed_put(GTK_FIXED(c->in_frame ? frame_place : place), widget, c->x, c->y);
        if (!c->visible) {
            /* Keeps the later gtk_widget_show_all from showing it. */
            gtk_widget_set_no_show_all(widget, TRUE);
        }
    }
    for (int i = 0; i < 4; ++i) {
        g_signal_connect(options[i], "toggled", G_CALLBACK(on_toggled), GINT_TO_POINTER(i));
    }
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(options[PEER_SELECTED]), TRUE);
    /* Set directly, because the first button of a group starts active: with option 0 selected, the
       call above changes nothing and on_toggled does not run. */
    gtk_range_set_value(GTK_RANGE(slider), peer_shares[PEER_SELECTED]);

    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css->str, -1, NULL);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                              GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_string_free(css, TRUE);

    g_signal_connect(window, "realize", G_CALLBACK(on_realize), NULL);
    g_signal_connect_after(window, "draw", G_CALLBACK(on_draw), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
