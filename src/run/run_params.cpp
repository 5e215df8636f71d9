#include "run/run_params.hpp"

#include <curses.h>
#include <unistd.h>

int opt_passengers = 0;
int opt_short_train = 0;
int opt_flight = 0;

int car_count = 0;
double return_chance = 0.0;
int frame_delay = 0;
int train_length = 0;

int arrow_dir = 0;

void end_frame()
{
    wrefresh(stdscr);
    // Called even for a zero delay, so that every frame ends the same way.
    usleep(static_cast<useconds_t>(frame_delay));
}
