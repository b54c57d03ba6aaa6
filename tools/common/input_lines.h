// The one way the tools read a file a pilot gives them: what the file is,
// checked before a line is read; its encoding found once; its lines handed
// out one at a time as UTF-8, each at most 64 KiB, so memory stays bounded
// whatever the file holds.
#pragma once

#include "input_start.h"
#include "message_list.h"

#include <cstdio>
#include <string>
#include <vector>

// The longest line kept, in bytes: a longer one is skipped and named.
inline constexpr std::size_t MaxInputLine = 64 * 1024;

class InputLines {
  public:
    InputLines();
    ~InputLines();
    InputLines(const InputLines&) = delete;
    InputLines& operator=(const InputLines&) = delete;

    // Opens the file and looks at its start. False, with one line in *error,
    // for "PATH: a directory", "PATH: compressed (gzip); unpack it first",
    // "PATH: binary data at byte N, not a WHAT" and "PATH: cannot be read:
    // REASON". whatItReads names what the command expects ("CUP file").
    bool Open(const std::string& path, const std::string& whatItReads, InputContent content,
              std::string* error);
    // Reads an open stream from where it stands, up to endOffset bytes (-1:
    // to its end); it is not closed here, and its start is not judged.
    void Attach(std::FILE* file, InputContent content, long long endOffset = -1);
    // Reads the opened file once more from its start, no further than the
    // first reading went (a file still growing reads the same both times).
    // False, the input failed, when the file cannot be read again.
    bool Restart();
    // Reads text held in memory (which must outlive the reading) as if it
    // were a file's bytes.
    void AttachText(const std::string& text, InputContent content);

    // The next line without its line end (LF or CR LF). A line longer than
    // MaxInputLine comes out empty, named in Problems(). False at the end,
    // and when the text turns out binary or cannot be read (Failed()).
    bool Next(std::string* line);
    // The same, with the line end kept as it stands in the file.
    bool NextWithEnd(std::string* line);

    // Ends the reading with one line "PATH: what", for a file that holds
    // more than the command keeps: Next() is false from here on and the
    // input counts as refused (Failed()).
    void Stop(const std::string& what) { Refuse(what); }

    int LineNumber() const { return lineNumber_; }
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    // "line N: longer than 64 KiB (M bytes); skipped", in order (at most
    // 20, then their count).
    const std::vector<std::string>& Problems() const { return problems_.Lines(); }
    InputEncoding Encoding() const { return encoding_; }
    // Whether any byte of a UTF-8 text was read as a Latin-1 character.
    bool ReadAsLatin1() const { return latin1Whole_ || latin1Seen_; }
    // A line for the summary about the encoding ("PATH: not UTF-8, read as
    // Latin-1"), or empty when there is nothing to say.
    std::string EncodingSummary() const;

  private:
    void Reset(InputContent content);
    bool Fill();
    void Start();
    // The character at the read position and the bytes it takes; *raw when
    // the byte is passed on as it stands.
    unsigned long Decode(std::size_t* step, bool* raw);
    bool ReadLine(std::string* line, bool keepEnd);
    bool Refuse(const std::string& what);

    std::FILE* file_ = nullptr;
    bool owned_ = false;
    const unsigned char* memory_ = nullptr;
    std::size_t memoryLeft_ = 0;
    std::vector<unsigned char> block_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    long long blockOffset_ = 0; // offset in the file of block_[0]
    long long remaining_ = -1;  // bytes the end offset still allows; -1: no end
    bool atEnd_ = false;
    bool started_ = false;
    InputContent content_ = InputContent::Text;
    InputEncoding encoding_ = InputEncoding::Utf8;
    bool latin1Whole_ = false;
    bool latin1Seen_ = false;
    int lineNumber_ = 0;
    std::string path_;
    std::string what_;
    std::string error_;
    MessageList problems_;
};
