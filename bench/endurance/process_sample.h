#pragma once

// What this process holds at one moment: resident memory and open file
// descriptors, read from /proc (Linux only).
struct ProcessSample {
    double residentMiB = 0;
    int descriptors = 0;

    static ProcessSample now();
};
