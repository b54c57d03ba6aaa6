# Bash completion for tarnwheel, tarnwheel-gps and tarnwheel-data: their
# subcommands and options, directories after --dir, the route files B*.txt
# of the directory given after --route, and file names elsewhere. Installed
# under each program's name; loading one defines all three.

# The words for the current word: compgen's matches as COMPREPLY.
_tarnwheel_words() {
    local IFS=$' \t\n'
    COMPREPLY=($(compgen -W "$1" -- "$2"))
}

_tarnwheel_files() {
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$1"))
}

_tarnwheel_directories() {
    local IFS=$'\n'
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -d -- "$1"))
}

# The route files of a program directory: its B*.txt, by name.
_tarnwheel_routes() {
    local directory=${1:-.} current=$2 file name
    directory=${directory/#\~/$HOME}
    COMPREPLY=()
    for file in "$directory"/B*.txt; do
        name=${file##*/}
        [ -f "$file" ] && [[ $name == "$current"* ]] && COMPREPLY+=("$name")
    done
}

# The value after --dir, or else the first argument after the subcommand
# that is not an option (the directory of tarnwheel-data's subcommands).
_tarnwheel_directory_given() {
    local i first=
    for ((i = 2; i < COMP_CWORD; i++)); do
        if [ "${COMP_WORDS[i]}" = --dir ]; then
            echo "${COMP_WORDS[i + 1]}"
            return
        fi
        if [ -z "$first" ] && [[ ${COMP_WORDS[i]} != -* ]] && [[ ${COMP_WORDS[i - 1]} != --* ]]; then
            first=${COMP_WORDS[i]}
        fi
    done
    echo "$first"
}

_tarnwheel() {
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD - 1]}
    case $previous in
    --dir) _tarnwheel_directories "$current" ;;
    --zoom) _tarnwheel_words "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16" "$current" ;;
    *) _tarnwheel_words "--dir --zoom --help --version" "$current" ;;
    esac
}

_tarnwheel_gps() {
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD - 1]}
    if [ "$COMP_CWORD" -eq 1 ]; then
        _tarnwheel_words "fly replay render bridge --help --version" "$current"
        return
    fi
    local mode=${COMP_WORDS[1]}
    local common="--link --time-scale --baud --quiet"
    case $previous in
    --dir) _tarnwheel_directories "$current"; return ;;
    --out)
        if [ "$mode" = render ]; then _tarnwheel_directories "$current"; else _tarnwheel_files "$current"; fi
        return
        ;;
    --route) _tarnwheel_routes "$(_tarnwheel_directory_given)" "$current"; return ;;
    --link | --input) _tarnwheel_files "$current"; return ;;
    --speed | --altitude | --wind | --outage | --outage-at | --time | --geoid | --still | \
        --time-scale | --baud | --input-baud | --gpsd)
        COMPREPLY=()
        return
        ;;
    esac
    if [[ $current != -* ]] && [[ $mode == replay || $mode == render ]]; then
        _tarnwheel_files "$current"
        return
    fi
    case $mode in
    fly) _tarnwheel_words "--dir --route --speed --altitude --wind --outage --outage-at \
--outage-silent --time --geoid --still --wait-for-reader --hold --out --at-once $common" "$current" ;;
    replay) _tarnwheel_words "--pace-by-second --at-once $common" "$current" ;;
    render) _tarnwheel_words "--dir --out --route --raw-data --receiver-log --no-animation --quiet" "$current" ;;
    bridge) _tarnwheel_words "--input --input-baud --gpsd $common" "$current" ;;
    esac
}

_tarnwheel_data() {
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD - 1]}
    if [ "$COMP_CWORD" -eq 1 ]; then
        _tarnwheel_words "init import-cup import-airports import-openair check export map --help --version" "$current"
        return
    fi
    local command=${COMP_WORDS[1]}
    case $previous in
    --dir) _tarnwheel_directories "$current"; return ;;
    --route) _tarnwheel_routes "$(_tarnwheel_directory_given)" "$current"; return ;;
    --png | --gpx | --igc | --waypoints | --zones | --runways | --navaids)
        _tarnwheel_files "$current"
        return
        ;;
    --kinds)
        if [ "$command" = import-airports ]; then
            _tarnwheel_words "landable navaids landable,navaids" "$current"
        else
            _tarnwheel_words "landable turnpoints navaids landable,navaids landable,turnpoints \
turnpoints,navaids landable,turnpoints,navaids" "$current"
        fi
        return
        ;;
    --types)
        _tarnwheel_words "small_airport medium_airport large_airport heliport seaplane_base \
balloonport small_airport,medium_airport,large_airport" "$current"
        return
        ;;
    --centre | --center | --radius | --corridor | --below | --ground | --date | --size | --pilot | \
        --glider-type | --glider-id)
        COMPREPLY=()
        return
        ;;
    esac
    if [[ $current != -* ]]; then
        case $command in
        import-cup | import-airports | import-openair) _tarnwheel_files "$current" ;;
        *) _tarnwheel_directories "$current" ;;
        esac
        return
    fi
    local report="--quiet --verbose"
    case $command in
    init | check) _tarnwheel_words "$report -h --help" "$current" ;;
    import-cup) _tarnwheel_words "--dir --runways --route --centre --center --radius --corridor \
--kinds --dry-run $report -h --help" "$current" ;;
    import-airports) _tarnwheel_words "--dir --runways --navaids --types --route --centre --center \
--radius --corridor --kinds --dry-run $report -h --help" "$current" ;;
    import-openair) _tarnwheel_words "--dir --route --centre --center --radius --corridor --below \
--ground --dry-run $report -h --help" "$current" ;;
    export) _tarnwheel_words "--gpx --igc --date --pilot --glider-type --glider-id --waypoints \
--zones $report" "$current" ;;
    map) _tarnwheel_words "--png --route --size $report" "$current" ;;
    esac
}

complete -F _tarnwheel tarnwheel
complete -F _tarnwheel_gps tarnwheel-gps
complete -F _tarnwheel_data tarnwheel-data
