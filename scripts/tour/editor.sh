# The golfer editor (sourced by the editor journeys; not a journey itself), from a save folder with
# settings: the main menu's golfer level, a new golfer, whose name is typed on the on-screen keyboard ("tree":
# DOWN and five RIGHTs to "t", A; LEFT, A for "r"; LEFT, A, A for "ee") and accepted with +; the basics
# page, the question whether to shape the golfer now, the hair and skin page, the head shape page with its
# face graph, back to the hair page, and the question whether to go back to the basics (answered no).

tour_setup() {
  "$tool" save run "$save" 10004 --answers 0
}

# The presses and the stops (the driver's `at`, `press` and `stop`).

at 150; press a          # the strap notice
at 100; press a          # the title
for _k in 1 2 3 4; do at 40; press down; done
at 40; press a           # the golfer level
at 100; press a          # a new golfer
at 200; stop name-keyboard
at 40; press down
for _k in 1 2 3 4 5; do at 20; press right; done
at 20; press a; at 20; press left; at 20; press a; at 20; press left; at 20; press a; at 20; press a
at 20; stop name-typed
at 10; press plus        # the name is accepted
at 240; stop basics
at 10; press a
at 120; stop shape-question
at 10; press a           # yes, shape the golfer
at 300; stop hair-and-skin
at 10; press down; at 90; press a   # the head shape
at 300; stop head-shape
at 10; press minus
at 200; stop back-to-hair
at 10; press minus
at 150; stop back-to-basics-question
at 10; press a           # no: the page stays
at 150; stop hair-after-no

tour_frames=$((_t + 20))
tour_input() { presses "${_presses[@]}"; }
