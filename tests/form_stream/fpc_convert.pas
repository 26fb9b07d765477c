{ Free Pascal's own converters between the binary form stream and its text, as an independent
  reference: fpc_convert b2t|t2b INPUT OUTPUT }
program fpc_convert;
{$mode objfpc}{$H+}
uses Classes, SysUtils;
var
  Input, Output: TFileStream;
begin
  Input := TFileStream.Create(ParamStr(2), fmOpenRead);
  Output := TFileStream.Create(ParamStr(3), fmCreate);
  try
    if ParamStr(1) = 'b2t' then
      ObjectBinaryToText(Input, Output)
    else
      ObjectTextToBinary(Input, Output);
  finally
    Input.Free;
    Output.Free;
  end;
end.
