#include "terminal.hpp"

#include <vterm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include <unistd.h>

extern char** environ;

namespace harness {

// ---------------------------------------------------------------- Screen

char Screen::cell(int row, int col) const
{
    // Positions off the grid read as blank, so callers may scan past the edges. The unchecked
    // indexing below relies on every line being exactly width_ characters long.
    if (row < 0 || row >= height() || col < 0 || col >= width_)
        return ' ';
    return lines_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

std::string Screen::rows(int first, int count, int col, int width) const
{
    // A negative width means up to the right edge: 80 columns from column 70 gives 10, and a start
    // past the edge gives empty rows.
    if (width < 0)
        width = std::max(0, width_ - col);
    std::string out;
    // One more per row leaves room for the newline: 3 rows of 10 reserve 33 and use 32, as none
    // follows the last row.
    out.reserve(static_cast<std::size_t>(std::max(0, count) * (width + 1)));
    for (int r = first; r < first + count; ++r) {
        if (r != first)
            out += '\n';
        for (int c = col; c < col + width; ++c)
            out += cell(r, c);
    }
    return out;
}

bool Screen::blank() const
{
    return first_nonblank_row() < 0;
}

// Gives -1 when there is no such row, which is what blank() tests for.
int Screen::first_nonblank_row() const
{
    for (int r = 0; r < height(); ++r)
        if (line(r).find_first_not_of(' ') != std::string::npos)
            return r;
    return -1;
}

int Screen::last_nonblank_row() const
{
    for (int r = height() - 1; r >= 0; --r)
        if (line(r).find_first_not_of(' ') != std::string::npos)
            return r;
    return -1;
}

std::string Screen::drawn_outside(const std::function<bool(int, int)>& inside) const
{
    std::string out;
    // The limit is checked only between rows, so a row once begun is listed to its end and the
    // text can run past 200 characters.
    for (int r = 0; r < height() && out.size() < 200; ++r)
        for (int c = 0; c < width_; ++c)
            if (cell(r, c) != ' ' && !inside(r, c))
                // Appended in place: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + a temporary string.
                out.append("(").append(std::to_string(r)).append(",").append(std::to_string(c)).append(")=")
                    .append(1, cell(r, c)).append(" ");
    return out;
}

void Screen::resize(int height, int width)
{
    width_ = width;
    lines_.resize(static_cast<std::size_t>(height));
    // Old lines are cut or padded and newly added ones, still empty, are filled, so that all have
    // the new width.
    for (auto& l : lines_)
        l.resize(static_cast<std::size_t>(width), ' ');
}

// ---------------------------------------------------------------- Terminal

namespace {

// Expands "repeat the last character" (CSI n b) before the emulator sees it.
// libvterm 0.1.4 mishandles a repeat that ends one column short of the right
// margin: it leaves a wrap pending, so the next character lands on the row
// below, where a real terminal puts it in the last column. curses sends such
// repeats for xterm-256color, the terminal type most users have.
class RepeatExpander {
public:
    // Appends the bytes to out with every repeat written out in full.
    void filter(const char* bytes, std::size_t size, std::string& out)
    {
        for (std::size_t i = 0; i < size; ++i) {
            const char c = bytes[i];
            switch (state_) {
            case State::ground:
                if (c == '\x1b') {
                    state_ = State::escape;
                    continue;
                }
                // Only printable ASCII can be repeated later; control characters pass through and
                // leave last_ as it was.
                if (c >= 0x20 && c < 0x7f)
                    last_ = c;
                out += c;
                break;
            case State::escape:
                if (c == '[') {
                    state_ = State::csi;
                    csi_.clear();
                    continue;
                }
                // The ESC was held back until its next byte showed that no CSI follows; now both
                // go out.
                out += '\x1b';
                out += c;
                // ESC, intermediates, a final byte: nothing here is printed.
                state_ = (c >= 0x20 && c <= 0x2f) ? State::escape_intermediate : State::ground;
                break;
            case State::escape_intermediate:
                out += c;
                if (!(c >= 0x20 && c <= 0x2f))
                    state_ = State::ground;
                break;
            case State::csi:
                // Collects everything after the "[", the final byte included, so nothing of the
                // sequence is sent on until its kind is known.
                csi_ += c;
                if (c >= 0x40 && c <= 0x7e) {
                    state_ = State::ground;
                    // True only if nothing but digits precedes the b: "5b" and a bare "b" match,
                    // while "?5b" and "1;2b" go through unchanged.
                    if (c == 'b' && csi_.find_first_not_of("0123456789") == csi_.size() - 1) {
                        // atoi stops at the b. After an A, "5b" adds five more, six in all; a
                        // missing count or 0 adds one.
                        const int n = csi_.size() > 1 ? std::atoi(csi_.c_str()) : 1;
                        out.append(static_cast<std::size_t>(std::max(n, 1)), last_);
                    } else {
                        out += "\x1b[";
                        out += csi_;
                    }
                }
                break;
            }
        }
    }

private:
    enum class State { ground, escape, escape_intermediate, csi };
    // Kept between calls, so a sequence split over two reads is still recognised.
    State state_ = State::ground;
    char last_ = ' ';
    std::string csi_;
};

} // namespace

struct Terminal::State {
    State(int rows, int cols, int answers) : answers(answers), screen(rows, cols)
    {
        vt = vterm_new(rows, cols);
        vterm_set_utf8(vt, 1);
        vterm_output_set_callback(vt, &State::on_output, this);
        vscreen = vterm_obtain_screen(vt);
        vstate = vterm_obtain_state(vt);
        // By name, the rest empty: libvterm adds members at the end (0.3 has
        // sb_clear), which a list by position would leave out.
        static const VTermScreenCallbacks callbacks = [] {
            VTermScreenCallbacks c{};
            c.damage = &State::on_damage;
            c.settermprop = &State::on_termprop;
            c.resize = &State::on_resize;
            return c;
        }();
        vterm_screen_set_callbacks(vscreen, &callbacks, this);
        // Damage is reported at once, cell by cell, with the cells already changed.
        vterm_screen_set_damage_merge(vscreen, VTERM_DAMAGE_CELL);
        vterm_screen_enable_altscreen(vscreen, 1);
        vterm_screen_reset(vscreen, 1);
        full_refresh = true;
        refresh();
        changed = 0;
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() { vterm_free(vt); }

    static int on_damage(VTermRect rect, void* user)
    {
        // While a whole copy is pending, single cells are skipped: refresh will compare and copy
        // them all anyway.
        auto* self = static_cast<State*>(user);
        if (!self->full_refresh)
            self->copy(rect);
        return 1;
    }

    static int on_termprop(VTermProp prop, VTermValue* value, void* user)
    {
        auto* self = static_cast<State*>(user);
        if (prop == VTERM_PROP_ALTSCREEN) {
            if (value->boolean) {
                ++self->alt_entries;
            } else if (self->on_alt) {
                // Called before the saved cursor is restored: this is where
                // the program left it.
                VTermPos pos;
                // A later leaving overwrites this, so the last one counts. A reset while not on
                // the alternate screen records nothing.
                vterm_state_get_cursorpos(self->vstate, &pos);
                self->cursor_leaving_alt = Pos{pos.row, pos.col};
                self->left_alt = true;
            }
            self->on_alt = value->boolean != 0;
            // The switch exchanges the emulator's whole buffer, so every cell may differ from the
            // Screen.
            self->full_refresh = true;
        } else if (prop == VTERM_PROP_CURSORVISIBLE) {
            self->cursor_visible = value->boolean != 0;
        }
        return 1;
    }

    static int on_resize(int rows, int cols, void* user)
    {
        auto* self = static_cast<State*>(user);
        // Must come before the refresh, as copy clips to the Screen's size.
        self->screen.resize(rows, cols);
        self->full_refresh = true;
        return 1;
    }

    // Answers to the program's queries go back to it, as from a real terminal.
    static void on_output(const char* s, std::size_t len, void* user)
    {
        auto* self = static_cast<State*>(user);
        // A negative descriptor discards the answers. Short writes are continued; an error drops
        // the rest.
        while (self->answers >= 0 && len > 0) {
            const ssize_t n = ::write(self->answers, s, len);
            if (n <= 0)
                return;
            s += n;
            len -= static_cast<std::size_t>(n);
        }
    }

    void copy(VTermRect rect)
    {
        VTermScreenCell cell;
        const int rows = std::min(rect.end_row, screen.height());
        const int cols = std::min(rect.end_col, screen.width());
        for (int r = std::max(0, rect.start_row); r < rows; ++r) {
            for (int c = std::max(0, rect.start_col); c < cols; ++c) {
                char shown = ' ';
                if (vterm_screen_get_cell(vscreen, VTermPos{r, c}, &cell)) {
                    const std::uint32_t ch = cell.chars[0];
                    // Only the cell's first code point counts. An empty cell is a blank and
                    // anything beyond ASCII a '?', so U+2500 shows as '?'.
                    shown = ch == 0 ? ' ' : ch < 0x80 ? static_cast<char>(ch) : '?';
                }
                // Compared before it is overwritten: redrawing the same character adds nothing,
                // while A to B and back to A, each reported as damage, adds two.
                changed += screen.cell(r, c) != shown;
                screen.set_cell(r, c, shown);
            }
        }
    }

    void refresh()
    {
        if (full_refresh) {
            full_refresh = false;
            copy(VTermRect{0, screen.height(), 0, screen.width()});
        }
        VTermPos pos;
        vterm_state_get_cursorpos(vstate, &pos);
        screen.set_cursor(Pos{pos.row, pos.col});
    }

    int answers;
    VTerm* vt = nullptr;
    VTermScreen* vscreen = nullptr;
    VTermState* vstate = nullptr;
    RepeatExpander repeats;
    // A member so that feed can reuse its storage.
    std::string expanded;
    Screen screen;
    std::uint64_t changed = 0;
    bool full_refresh = false;
    bool on_alt = false;
    int alt_entries = 0;
    bool left_alt = false;
    std::optional<Pos> cursor_leaving_alt;
    bool cursor_visible = true;
};

Terminal::Terminal(int rows, int cols, int answers) : state_(std::make_unique<State>(rows, cols, answers)) {}

Terminal::~Terminal() = default;

void Terminal::feed(const char* bytes, std::size_t size)
{
    if (size == 0)
        return;
    state_->expanded.clear();
    state_->repeats.filter(bytes, size, state_->expanded);
    vterm_input_write(state_->vt, state_->expanded.data(), state_->expanded.size());
    state_->refresh();
}

void Terminal::resize(int rows, int cols)
{
    vterm_set_size(state_->vt, rows, cols);
    state_->refresh();
}

const Screen& Terminal::screen() const
{
    return state_->screen;
}

std::uint64_t Terminal::take_changed_cells()
{
    // Resets the count, so each call reports the changes since the one before.
    return std::exchange(state_->changed, 0);
}

bool Terminal::on_alt_screen() const
{
    return state_->on_alt;
}

int Terminal::alt_screen_entries() const
{
    return state_->alt_entries;
}

bool Terminal::left_alt_screen() const
{
    return state_->left_alt;
}

std::optional<Pos> Terminal::cursor_leaving_alt_screen() const
{
    return state_->cursor_leaving_alt;
}

bool Terminal::cursor_visible() const
{
    return state_->cursor_visible;
}

TerminalEnd Terminal::end() const
{
    return {on_alt_screen(), alt_screen_entries(), cursor_leaving_alt_screen(), cursor_visible(), screen().cursor()};
}

TerminalEnd replay(const std::string& bytes, int rows, int cols)
{
    Terminal t(rows, cols);
    // In pieces of the size a terminal reads at once.
    for (std::size_t at = 0; at < bytes.size(); at += 4096)
        t.feed(bytes.data() + at, std::min<std::size_t>(4096, bytes.size() - at));
    return t.end();
}

// ---------------------------------------------------------------- Environment

namespace {

bool has_name(std::string_view entry, std::string_view name)
{
    // The "=" must follow the name directly, so "TERMCAP=x" does not count as TERM.
    return entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=';
}

} // namespace

Environment::Environment(const std::string& term, const std::string& preload)
{
    static constexpr std::string_view dropped[] = {
        "LINES", "COLUMNS", "TERM", "TERMCAP", "TERMINFO", "TERMINFO_DIRS", "LANG", "LANGUAGE", "LD_PRELOAD",
    };
    // The preloaded libraries are not instrumented: a sanitizer build must
    // accept them ahead of its runtime.
    std::string asan = "verify_asan_link_order=0";
    std::string ubsan = "print_stacktrace=1";
    for (char** e = environ; *e; ++e) {
        const std::string_view entry = *e;
        // LC_* would change the locale and NCURSES_* what curses sends;
        // RAILSHOW_* are the settings of the preloaded libraries, which each
        // run makes afresh.
        if (entry.substr(0, 3) == "LC_" || entry.substr(0, 8) == "NCURSES_" || entry.substr(0, 9) == "RAILSHOW_")
            continue;
        if (std::any_of(std::begin(dropped), std::end(dropped), [&](std::string_view n) { return has_name(entry, n); }))
            continue;
        // Keep the caller's sanitizer options; ours go last, so they win.
        if (has_name(entry, "ASAN_OPTIONS")) {
            asan = std::string(entry.substr(13)) + ":" + asan;
            continue;
        }
        if (has_name(entry, "UBSAN_OPTIONS")) {
            ubsan = std::string(entry.substr(14)) + ":" + ubsan;
            continue;
        }
        entries_.emplace_back(entry);
    }
    entries_.push_back("TERM=" + term);
    entries_.push_back("LC_ALL=C");
    entries_.push_back("ASAN_OPTIONS=" + asan);
    entries_.push_back("UBSAN_OPTIONS=" + ubsan);
    entries_.push_back("LD_PRELOAD=" + preload);
}

void Environment::set(const std::string& name, const std::string& value)
{
    // Removing first keeps a single entry per name, whichever values came before.
    unset(name);
    entries_.push_back(name + "=" + value);
}

void Environment::unset(const std::string& name)
{
    std::erase_if(entries_, [&](const std::string& e) { return has_name(e, name); });
}

const char* pinned_terminfo()
{
    return RAILSHOW_TERMINFO;
}

} // namespace harness
