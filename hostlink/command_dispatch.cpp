/*
 * Routes a host command to its handler in two steps: DispatchCommand switches on the letter and
 * calls that letter's helper, which switches on the sub-command and calls a handler without
 * arguments. Both bytes are compared as characters, so B2 is 0x42 0x32 and a sub-command of value
 * 2 matches nothing. The code here keeps no state and checks no order between commands. A new
 * command needs a case in its helper, and a new letter also needs one in DispatchCommand.
 */
#include "hostlink/command_dispatch.h"
#include "hostlink/command_handlers.h"

namespace {

// A5, for instance, has no case: it reaches default and returns with no handler run.
void DispatchA(uint8_t sub) {
    switch (sub) {
    case '2':
        CommandA2();
        break;
    case '3':
        CommandA3();
        break;
    case '4':
        CommandA4();
        break;
    case '8':
        CommandA8();
        break;
    case '9':
        CommandA9();
        break;
    default:
        break;
    }
}

// The qrvctl tool has commands of its own for both, baud and status, so these codes must stay in
// step with it.
void DispatchB(uint8_t sub) {
    switch (sub) {
    case '1':
        CommandB1();
        break;
    case '2':
        CommandB2();
        break;
    default:
        break;
    }
}

// Numeric order is not order of use: C2 starts the upload that C1 finishes or aborts. After '9'
// the codes go on with the character 'A' (0x41), not the value 10.
void DispatchC(uint8_t sub) {
    switch (sub) {
    case '1':
        CommandC1();
        break;
    case '2':
        CommandC2();
        break;
    case '3':
        CommandC3();
        break;
    case '4':
        CommandC4();
        break;
    case '5':
        CommandC5();
        break;
    case '6':
        CommandC6();
        break;
    case '7':
        CommandC7();
        break;
    case '8':
        CommandC8();
        break;
    case '9':
        CommandC9();
        break;
    case 'A':
        CommandCA();
        break;
    default:
        break;
    }
}

// Reads and writes have separate codes: D8 and D9 for sensor scaling, D7 and DA for the hardware
// configuration. Swapping two cases would turn a read into a write.
void DispatchD(uint8_t sub) {
    switch (sub) {
    case '1':
        CommandD1();
        break;
    case '2':
        CommandD2();
        break;
    case '4':
        CommandD4();
        break;
    case '5':
        CommandD5();
        break;
    case '6':
        CommandD6();
        break;
    case '7':
        CommandD7();
        break;
    case '8':
        CommandD8();
        break;
    case '9':
        CommandD9();
        break;
    case 'A':
        CommandDA();
        break;
    case 'B':
        CommandDB();
        break;
    case 'C':
        CommandDC();
        break;
    default:
        break;
    }
}

// E5 and EB both re-enable housekeeping, but E5 also deals with free disk space, so neither can
// stand in for the other.
void DispatchE(uint8_t sub) {
    switch (sub) {
    case '1':
        CommandE1();
        break;
    case '3':
        CommandE3();
        break;
    case '4':
        CommandE4();
        break;
    case '5':
        CommandE5();
        break;
    case '6':
        CommandE6();
        break;
    case '7':
        CommandE7();
        break;
    case '8':
        CommandE8();
        break;
    case '9':
        CommandE9();
        break;
    case 'B':
        CommandEB();
        break;
    default:
        break;
    }
}

// 'G', 'H' and 'I' lie beyond the hex digits, so a sub-command must not be parsed as a hex number.
void DispatchF(uint8_t sub) {
    switch (sub) {
    case '4':
        CommandF4();
        break;
    case '5':
        CommandF5();
        break;
    case '6':
        CommandF6();
        break;
    case '7':
        CommandF7();
        break;
    case '8':
        CommandF8();
        break;
    case '9':
        CommandF9();
        break;
    case 'A':
        CommandFA();
        break;
    case 'F':
        CommandFF();
        break;
    case 'G':
        CommandFG();
        break;
    case 'H':
        CommandFH();
        break;
    case 'I':
        CommandFI();
        break;
    default:
        break;
    }
}

// A download spans two letters: G4 opens the file, T2 fetches its blocks and G5 closes it.
void DispatchG(uint8_t sub) {
    switch (sub) {
    case '1':
        CommandG1();
        break;
    case '2':
        CommandG2();
        break;
    case '3':
        CommandG3();
        break;
    case '4':
        CommandG4();
        break;
    case '5':
        CommandG5();
        break;
    default:
        break;
    }
}

// H1 and H2 are not interchangeable: H1 may move the second axis instead of the elevation.
void DispatchH(uint8_t sub) {
    switch (sub) {
    case '1':
        CommandH1();
        break;
    case '2':
        CommandH2();
        break;
    case '7':
        CommandH7();
        break;
    case 'B':
        CommandHB();
        break;
    case 'D':
        CommandHD();
        break;
    case 'E':
        CommandHE();
        break;
    case 'H':
        CommandHH();
        break;
    default:
        break;
    }
}

// I1 keeps the monitor going until I2, so the two cases belong together.
void DispatchI(uint8_t sub) {
    switch (sub) {
    case '1':
        CommandI1();
        break;
    case '2':
        CommandI2();
        break;
    case '5':
        CommandI5();
        break;
    case '8':
        CommandI8();
        break;
    case '9':
        CommandI9();
        break;
    case 'A':
        CommandIA();
        break;
    default:
        break;
    }
}

// J7 only uploads definitions; starting them takes a separate J8.
void DispatchJ(uint8_t sub) {
    switch (sub) {
    case '2':
        CommandJ2();
        break;
    case '4':
        CommandJ4();
        break;
    case '7':
        CommandJ7();
        break;
    case '8':
        CommandJ8();
        break;
    case '9':
        CommandJ9();
        break;
    default:
        break;
    }
}

// The absolute calibration begun by K6 is continued by IA and cancelled by L1, under other
// letters.
void DispatchK(uint8_t sub) {
    switch (sub) {
    case '1':
        CommandK1();
        break;
    case '2':
        CommandK2();
        break;
    case '3':
        CommandK3();
        break;
    case '6':
        CommandK6();
        break;
    default:
        break;
    }
}

// L5 and L6 differ in source: the stored calibration against the one in memory.
void DispatchL(uint8_t sub) {
    switch (sub) {
    case '1':
        CommandL1();
        break;
    case '5':
        CommandL5();
        break;
    case '6':
        CommandL6();
        break;
    case '7':
        CommandL7();
        break;
    default:
        break;
    }
}

// M2 gives the housekeeping summary, M3 a single input.
void DispatchM(uint8_t sub) {
    switch (sub) {
    case '2':
        CommandM2();
        break;
    case '3':
        CommandM3();
        break;
    case '5':
        CommandM5();
        break;
    default:
        break;
    }
}

// On and off are two codes, not one code with a parameter.
void DispatchN(uint8_t sub) {
    switch (sub) {
    case '6':
        CommandN6();
        break;
    case '7':
        CommandN7();
        break;
    default:
        break;
    }
}

// This is the letter O (0x4F), not the digit zero. O1 is the acknowledgement that scans wait for
// after E4.
void DispatchO(uint8_t sub) {
    switch (sub) {
    case '1':
        CommandO1();
        break;
    case '2':
        CommandO2();
        break;
    case '3':
        CommandO3();
        break;
    case '4':
        CommandO4();
        break;
    case '5':
        CommandO5();
        break;
    case '6':
        CommandO6();
        break;
    case '7':
        CommandO7();
        break;
    default:
        break;
    }
}

// T1 carries the blocks of an upload started by C2.
void DispatchT(uint8_t sub) {
    switch (sub) {
    case '1':
        CommandT1();
        break;
    case '2':
        CommandT2();
        break;
    case '3':
        CommandT3();
        break;
    case '4':
        CommandT4();
        break;
    case '5':
        CommandT5();
        break;
    case '6':
        CommandT6();
        break;
    case '7':
        CommandT7();
        break;
    default:
        break;
    }
}

// U3, U4, U8 and U9 measure; U5 and U6 report the state and the result.
void DispatchU(uint8_t sub) {
    switch (sub) {
    case '3':
        CommandU3();
        break;
    case '4':
        CommandU4();
        break;
    case '5':
        CommandU5();
        break;
    case '6':
        CommandU6();
        break;
    case '8':
        CommandU8();
        break;
    case '9':
        CommandU9();
        break;
    default:
        break;
    }
}

// V2 falls to default like any other code without a case.
void DispatchV(uint8_t sub) {
    switch (sub) {
    case '1':
        CommandV1();
        break;
    case '3':
        CommandV3();
        break;
    default:
        break;
    }
}

} // namespace

// Letters are upper case only: 'b' (0x62) does not match 'B' (0x42). For 'B' and '2' the path is
// DispatchB, then CommandB2, and control returns here once that handler is done.
void DispatchCommand(uint8_t letter, uint8_t sub) {
    switch (letter) {
    case 'A':
        DispatchA(sub);
        break;
    case 'B':
        DispatchB(sub);
        break;
    case 'C':
        DispatchC(sub);
        break;
    case 'D':
        DispatchD(sub);
        break;
    case 'E':
        DispatchE(sub);
        break;
    case 'F':
        DispatchF(sub);
        break;
    case 'G':
        DispatchG(sub);
        break;
    case 'H':
        DispatchH(sub);
        break;
    case 'I':
        DispatchI(sub);
        break;
    case 'J':
        DispatchJ(sub);
        break;
    case 'K':
        DispatchK(sub);
        break;
    case 'L':
        DispatchL(sub);
        break;
    case 'M':
        DispatchM(sub);
        break;
    case 'N':
        DispatchN(sub);
        break;
    case 'O':
        DispatchO(sub);
        break;
    // The letters P to S have no helper, so the table jumps from O to T.
    case 'T':
        DispatchT(sub);
        break;
    case 'U':
        DispatchU(sub);
        break;
    case 'V':
        DispatchV(sub);
        break;
    // An unknown letter is dropped whatever its sub-command, and the caller gets no sign of it
    // since nothing is returned.
    default:
        break;
    }
}
