# The front-end path both front-end journeys take (sourced by them; not a journey itself): from a save folder
# with settings (so the title leads to the main menu) through the main menu's screens, each left again with
# back (the remote's minus, which the window's Backspace gives): play now's options, game modes and the
# golfer-count picker, the tour's profile chooser, a new golfer's name keyboard (typed full), the options. Each stop is a
# field shortly after the screen opened. It ends at the options' menu.

tour_setup() {
  "$tool" save run "$save" 10004 --answers 0
}

# The presses and the stops (the driver's `at`, `press` and `stop`).

at 150; press a          # the strap notice
at 100; press a          # the title
at 60; stop main-menu
at 10; press a           # play now
at 120; stop play-now-options
at 10; press minus
at 100; stop main-menu-after-back
at 10; press down; at 20; press a   # game modes
at 120; stop game-modes
at 10; press a           # stroke play: how many golfers
at 120; stop golfer-count
at 10; press minus
at 100; stop game-modes-after-back
at 10; press minus
at 100; press down; at 20; press a  # the tour
at 120; stop tour-menu
at 10; press a           # play the tour: choose a profile
at 120; stop profile-chooser
at 10; press minus
at 100; press minus
at 100; press down; at 20; press down; at 20; press a  # my golfer
at 120; stop my-golfer-menu
at 10; press a           # a new golfer: the name keyboard
at 150; stop name-keyboard
# A name has room for eight characters: the ninth is refused, and the prompt says so.
at 10; press down; at 20; press right   # "q"
for _k in 1 2 3 4 5 6 7 8 9; do at 20; press a; done
at 20; stop name-keyboard-full
at 10; press minus
at 120; stop after-name-keyboard
at 10; press minus
at 100; press minus
at 100; press down; at 20; press a  # options
at 120; stop options-menu
at 10; press a           # game options
at 120; stop game-options
at 10; press minus
at 100; stop options-after-back

at 10; press down; at 30; press a   # sound options
at 120; stop sound-options
at 10; press minus
at 100; press down; at 30; press a  # difficulty
at 120; stop difficulty-options
at 10; press minus
for _k in 1 2 3 4 5 6; do at 30; press down; done
at 30; press a           # credits
at 150; stop credits
at 10; press minus
at 100; stop options-after-credits
