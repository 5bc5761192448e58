# Pixel rules for 640 x 480 pictures of the game, hiscore records and a
# whole game, for the end-to-end scripts. Sourced; expect() needs a fail function.

# Number of pixels of colour R,G,B (exactly; the palette maps the game's
# colours onto fixed entries) in the box X,Y,W,H of a picture.
count() {
    local picture=$1 x=$2 y=$3 w=$4 h=$5 rgb=$6
    convert "$picture" -crop "${w}x${h}+${x}+${y}" +repage -fill black +opaque "rgb($rgb)" \
        -fill white -opaque "rgb($rgb)" -colorspace gray -format '%[fx:round(mean*w*h)]' info:
}

# within PICTURE X Y W H R,G,B MIN [MAX]: whether the count lies in MIN..MAX;
# the count is left in COUNT.
within() {
    COUNT=$(count "$1" "$2" "$3" "$4" "$5" "$6")
    [[ -n $COUNT ]] && ((COUNT >= $7)) && { [[ -z ${8:-} ]] || ((COUNT <= $8)); }
}

# expect PICTURE WHAT X Y W H R,G,B MIN [MAX]
expect() {
    local picture=$1 what=$2
    shift 2
    within "$picture" "$@" && return 0
    fail "$what: $COUNT pixels of rgb($5) in ${3}x${4}+${1}+${2} of $(basename "$picture"), expected $6..${7:-}"
    return 1
}

# Colours of the game's palette as the pictures show them.
TEXT=204,204,153   # the page text
WHITE=255,255,255  # the logo, highlighted text, the radar box
BLUE=0,102,255     # the stage name on the intro
SHIP=0,153,255     # the ship's body
ORANGE=204,102,0   # the status bar words
# What the platform draws over the picture: the body and title bar of a
# message box, the panel of the F12 caption and its words for a failure.
BOX_BODY=26,28,36
BOX_TITLE=44,62,112
CAPTION_PANEL=22,26,40
FAILED_TEXT=255,138,106  # the words of a caption that reports a failure

# The title page: the dotted logo, white dots in y 54..84, and the menu in
# the text colour.
title_shown() {
    within "$1" 64 54 480 31 $WHITE 1000 && within "$1" 180 350 280 120 $TEXT 800
}
# The stage intro: the blue stage name and no logo.
intro_shown() {
    within "$1" 185 226 230 30 $BLUE 200 && within "$1" 64 54 480 31 $WHITE 0 20
}
# Play: the status bar's words, the radar box of stage 1 and the ship in the
# middle of the view.
play_shown() {
    within "$1" 160 10 70 45 $ORANGE 50 && within "$1" 428 0 68 66 $WHITE 200 &&
        within "$1" 316 268 24 24 $SHIP 20
}
# The game-over page: "G A M E - O V E R" and the score line, no status bar.
game_over_shown() {
    within "$1" 195 128 230 20 $TEXT 80 && within "$1" 115 158 400 20 $TEXT 120 &&
        within "$1" 160 10 70 45 $ORANGE 0 0
}
# "Congratulations Player 1! ..." and "Please enter your name:".
name_prompt_shown() {
    within "$1" 25 258 600 40 $TEXT 400
}
# "ESCAPE to continue..." once the tables are saved.
saved_shown() {
    within "$1" 185 438 240 20 $TEXT 100
}

# One hiscore record: a 64-byte name field (name, then NULs) and the score
# as 16 bits, low byte first.
record() {
    local name=$1 score=$2
    printf '%s' "$name"
    head -c $((64 - ${#name})) /dev/zero
    printf "\\x$(printf %02x $((score & 255)))\\x$(printf %02x $((score >> 8 & 255)))"
}

# The ten built-in records of a table.
default_records() {
    local place
    for ((place = 0; place < 10; ++place)); do record "$1" $((10000 - 1000 * place)); done
}

# lost_game_script NAME: input for vrillox-headless with --frames 3000: F1,
# then full stops (Down) with F1 to continue until all three ships are lost
# with 0 points; NAME typed on the game-over page (taken if 0 enters a
# table), Enter, Escape to the title, F6.
lost_game_script() {
    local frame code i
    echo "5 down 0x70"
    echo "8 up 0x70"
    for ((frame = 130; frame < 2400; frame += 24)); do
        echo "$frame down 0x28"
        echo "$((frame + 3)) down 0x70"
        echo "$((frame + 6)) up 0x70"
        echo "$((frame + 12)) up 0x28"
    done
    frame=2500
    for ((i = 0; i < ${#1}; ++i)); do
        printf -v code %d "'${1:i:1}"
        echo "$frame char $code"
        frame=$((frame + 2))
    done
    echo "2530 char 13"
    echo "2560 down 0x1B"
    echo "2562 up 0x1B"
    echo "2600 down 0x75"
    echo "2602 up 0x75"
}
