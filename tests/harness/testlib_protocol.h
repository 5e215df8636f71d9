/* Messages the preloaded test library sends to the harness over the control
 * socket named by RAILSHOW_TEST_FD. Both sides are built on the same machine
 * from this header, so the struct travels as raw bytes. */
#ifndef RAILSHOW_TESTLIB_PROTOCOL_H
#define RAILSHOW_TESTLIB_PROTOCOL_H

#include <stdint.h>

enum {
    RAILSHOW_MSG_FRAME = 1, /* sent from usleep; the program waits for one byte back */
    RAILSHOW_MSG_EXIT = 2   /* sent once at exit; no answer expected */
};

struct railshow_test_msg {
    uint32_t kind;
    uint32_t seeded;     /* exit: 1 when seed48 was called */
    uint64_t frame;      /* frame: its number from 1; exit: the number of frames */
    int64_t usleep_us;   /* frame: the usleep argument */
    /* Since the previous message (for exit: since the last frame). */
    uint64_t out_bytes;    /* bytes written to fd 1 */
    uint64_t out_newlines; /* of which '\n': the pty's ONLCR doubles them */
    uint64_t out_writes;   /* write calls on fd 1 */
    uint64_t polls;        /* poll, ppoll and select calls */
    /* Whole-run totals, filled in the exit message. */
    uint64_t total_out_bytes;
    uint64_t total_out_writes;
    uint64_t total_polls;
    uint64_t drand48_calls;
    uint16_t seed[3];
    uint16_t pad;
};

#endif
