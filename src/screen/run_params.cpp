/*
 * Defines the run's shared state, all zero until start-up fills it.
 */
#include "screen/run_params.hpp"

int opt_passengers = 0;
int opt_short_train = 0;
int opt_flight = 0;

int car_count = 0;
double return_chance = 0.0;
int frame_delay = 0;
int train_length = 0;

int arrow_dir = 0;
